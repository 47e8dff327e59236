#include "LiveLinkThreads.h"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace RTC
{
namespace
{
struct Count
{
  std::mutex mutex;
  std::condition_variable noneLeft;
  unsigned long live = 0;
};

// Never destroyed: a link thread that outlived the wait for it may still
// leave the count while the process exits.
Count& count()
{
  static Count* const theCount = new Count;
  return *theCount;
}
}  // namespace

LiveLinkThread::LiveLinkThread()
{
  std::lock_guard<std::mutex> lock(count().mutex);
  ++count().live;
}

LiveLinkThread::LiveLinkThread(LiveLinkThread&& other) noexcept
    : m_counted(std::exchange(other.m_counted, false))
{
}

LiveLinkThread::~LiveLinkThread()
{
  if (!m_counted)
    return;
  std::lock_guard<std::mutex> lock(count().mutex);
  if (--count().live == 0)
    count().noneLeft.notify_all();
}

void waitUntilNoLinkThreads(std::chrono::steady_clock::time_point deadline)
{
  std::unique_lock<std::mutex> lock(count().mutex);
  count().noneLeft.wait_until(lock, deadline, [] { return count().live == 0; });
}
}  // namespace RTC
