// The newest sample number a reader took from each link that writes to it,
// so that a sample arriving after a newer one of its link is told late:
// each sample travels in a call of its own, and the calls that a stopped
// reader held up run in any order once it goes on. Not thread-safe: the
// reader checks and queues under one lock, or two calls could queue out of
// order between the check and the queueing.
#pragma once

#include <map>
#include <string>

namespace RTC
{
class LinkOrder
{
public:
  // The links remembered at most: the one taken from least recently makes
  // room for a new one.
  static const size_t kRememberedLinks;

  // True, with number taken as the link's newest, when it is newer than
  // every number taken from link so far; always true for the empty link
  // (a sample sent without one, as rtc-ctl inject sends it).
  bool take(const std::string& link, unsigned long long number);

private:
  void forgetLeastRecent();

  struct Newest
  {
    unsigned long long number = 0;
    unsigned long long takenAt = 0;  // m_takes then
  };
  std::map<std::string, Newest> m_newest;
  unsigned long long m_takes = 0;
};
}  // namespace RTC
