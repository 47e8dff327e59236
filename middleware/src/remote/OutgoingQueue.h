// The samples waiting for one link's sender. Bounded by count and by bytes,
// and by how long a sample may wait, dropping the oldest: a slow or stopped
// reader holds a bounded amount of memory and, once it answers again, gets
// the newest samples, never a stale backlog.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "rtm/CdrSample.h"

namespace RTC
{
class OutgoingQueue
{
public:
  // The newest sample is always kept, however large or old it is.
  OutgoingQueue(size_t maxSamples, size_t maxBytes, std::chrono::milliseconds maxWait);

  // Adds a sample, dropping the oldest ones to make room; false once closed.
  bool push(const CdrSample& sample);
  // The oldest sample that has not waited too long, once there is one; null
  // once closed and nothing is left to hand out.
  CdrSample pop();
  // As pop(), but null at once when nothing waits.
  CdrSample popIfAny();
  // Takes no more samples; lets go of every waiting sample and wakes pop().
  void close();
  // Takes no more samples; pop() still hands out those waiting until
  // deadline, so that what was written before an orderly end leaves.
  void closeAfter(std::chrono::steady_clock::time_point deadline);
  // False once closed and past the deadline for handing out.
  bool handingOut() const;
  // True once closed, waiting for that for at most wait.
  bool closesWithin(std::chrono::milliseconds wait);

  // Samples dropped to make room or for waiting too long.
  unsigned long dropped() const;

private:
  struct Waiting
  {
    CdrSample sample;
    std::chrono::steady_clock::time_point since;
  };
  // With m_mutex held.
  CdrSample takeOldest();
  void dropOldest();

  const size_t m_maxSamples;
  const size_t m_maxBytes;
  const std::chrono::milliseconds m_maxWait;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<Waiting> m_samples;
  size_t m_bytes = 0;
  unsigned long m_dropped = 0;
  bool m_closed = false;
  std::chrono::steady_clock::time_point m_handOutUntil;
};
}  // namespace RTC
