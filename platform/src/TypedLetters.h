// The toolkit reports a letter key as its small letter whatever the
// modifiers: Shift+q and q with Caps Lock both come as 'q'. The X server's
// key events carry the modifier state; this pairs the toolkit's letters with
// those events and gives each letter the case it was typed in.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

namespace platform
{
// The small letter of a Latin letter's code, small or capital (a key code
// as the toolkit reports it, or a key symbol of the X server), or 0.
char smallLetter(long code);

// Whether a letter typed with the X modifier state (the key event's state
// field) comes out as a capital: Shift or Caps Lock, but not both.
bool typesCapital(std::uint16_t state);

class TypedLetters
{
public:
  using Clock = std::chrono::steady_clock;

  // A key press seen on the X server at time: the small letter its key
  // types, and the modifier state of the event.
  void pressed(char letter, std::uint16_t state, Clock::time_point time);
  // code as the toolkit reported it at time. A letter gets the case of the
  // oldest waiting press of its key, which is then used up together with
  // the presses before it (the toolkit has passed them by); none when no
  // press of its key waits. Other codes stay as they are.
  std::optional<int> typed(int code, Clock::time_point time);

private:
  struct Press
  {
    char letter;
    std::uint16_t state;
    Clock::time_point time;
  };
  std::deque<Press> m_presses;  // oldest first
};
}  // namespace platform
