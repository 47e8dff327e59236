// The process's count of link threads that may still hold references to
// other processes' objects. A link that ends on its own thread is let go of
// there, after its port has forgotten it: only this count tells the broker
// when it may go.
#pragma once

#include <chrono>

namespace RTC
{
// Counts one thread from its making to the end of its function.
class LiveLinkThread
{
public:
  LiveLinkThread();
  ~LiveLinkThread();
  LiveLinkThread(LiveLinkThread&& other) noexcept;
  LiveLinkThread(const LiveLinkThread&) = delete;
  LiveLinkThread& operator=(const LiveLinkThread&) = delete;
  LiveLinkThread& operator=(LiveLinkThread&&) = delete;

private:
  bool m_counted = true;
};

// Returns once no link thread lives, or at deadline.
void waitUntilNoLinkThreads(std::chrono::steady_clock::time_point deadline);
}  // namespace RTC
