// The samples waiting for one link's sender. Bounded by count and by bytes,
// dropping the oldest when full: a slow or stopped reader holds a bounded
// amount of memory and, once it answers again, gets the newest samples.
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
  // The newest sample is always kept, however large it is.
  OutgoingQueue(size_t maxSamples, size_t maxBytes);

  // Adds a sample, dropping the oldest ones to make room; false once closed.
  bool push(const CdrSample& sample);
  // The oldest sample, once there is one; null once closed and nothing is
  // left to hand out.
  CdrSample pop();
  // Takes no more samples; lets go of every waiting sample and wakes pop().
  void close();
  // Takes no more samples; pop() still hands out those waiting until
  // deadline, so that what was written before an orderly end leaves.
  void closeAfter(std::chrono::steady_clock::time_point deadline);

  // Samples dropped to make room.
  unsigned long dropped() const;

private:
  const size_t m_maxSamples;
  const size_t m_maxBytes;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<CdrSample> m_samples;
  size_t m_bytes = 0;
  unsigned long m_dropped = 0;
  bool m_closed = false;
  std::chrono::steady_clock::time_point m_handOutUntil;
};
}  // namespace RTC
