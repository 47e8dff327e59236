#include "TypedLetters.h"

#include <xcb/xcb.h>

#include <algorithm>

namespace platform
{
namespace
{
// A press the toolkit has not reported by then never will be: it went to a
// window the toolkit had not taken keys for yet, or was passed by.
constexpr auto kForgotten = std::chrono::seconds(1);
// Keys typed faster than the toolkit reports them must not pile up.
constexpr std::size_t kPressesKept = 32;
}  // namespace

char smallLetter(long code)
{
  if (code >= 'a' && code <= 'z')
    return static_cast<char>(code);
  if (code >= 'A' && code <= 'Z')
    return static_cast<char>(code - 'A' + 'a');
  return 0;
}

bool typesCapital(std::uint16_t state)
{
  return ((state & XCB_MOD_MASK_SHIFT) != 0) != ((state & XCB_MOD_MASK_LOCK) != 0);
}

void TypedLetters::pressed(char letter, std::uint16_t state, Clock::time_point time)
{
  m_presses.push_back({letter, state, time});
  if (m_presses.size() > kPressesKept)
    m_presses.pop_front();
}

std::optional<int> TypedLetters::typed(int code, Clock::time_point time)
{
  const char letter = smallLetter(code);
  if (letter == 0)
    return code;
  while (!m_presses.empty() && time - m_presses.front().time > kForgotten)
    m_presses.pop_front();
  const auto press = std::find_if(m_presses.begin(), m_presses.end(),
                                  [&](const Press& held) { return held.letter == letter; });
  if (press == m_presses.end())
    return std::nullopt;
  const bool capital = typesCapital(press->state);
  m_presses.erase(m_presses.begin(), press + 1);
  return capital ? letter - 'a' + 'A' : letter;
}
}  // namespace platform
