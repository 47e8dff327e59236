/*
 * Remembers the newest number taken from each named link, so an in-port refuses a message that is
 * not newer than the last one from the same link; at most kRememberedLinks links are kept, the
 * least recently taken forgotten first.
 */
#include "rtm/LinkOrder.h"

#include <algorithm>

namespace RTC
{
// Far more links than write to one in-port at a time.
const size_t LinkOrder::kRememberedLinks = 256;

bool LinkOrder::take(const std::string& link, unsigned long long number)
{
  // An empty link is unordered and always taken.
  if (link.empty())
    return true;
  auto newest = m_newest.find(link);
  if (newest == m_newest.end())
  {
    if (m_newest.size() >= kRememberedLinks)
      forgetLeastRecent();
    // A new or forgotten link takes any number, including 0.
    newest = m_newest.emplace(link, Newest{}).first;
  }
  else if (number <= newest->second.number)
  {
    return false;
  }
  newest->second = Newest{number, ++m_takes};
  return true;
}

void LinkOrder::forgetLeastRecent()
{
  m_newest.erase(std::min_element(
      m_newest.begin(), m_newest.end(),
      [](const auto& a, const auto& b) { return a.second.takenAt < b.second.takenAt; }));
}
}  // namespace RTC
