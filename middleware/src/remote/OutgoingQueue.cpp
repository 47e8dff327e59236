/*
 * Keeps one link's outgoing samples, each stamped with the time it arrived. push adds at the back
 * and trims from the front by count and by bytes, but never removes the last sample. pop and
 * popIfAny both go through takeOldest, which also drops samples that waited maxWait or longer,
 * keeping the newest. Closing either clears the queue at once, or lets takeOldest go on handing
 * samples out until the deadline and clear them after it.
 */
#include "OutgoingQueue.h"

namespace RTC
{
OutgoingQueue::OutgoingQueue(size_t maxSamples, size_t maxBytes, std::chrono::milliseconds maxWait)
    : m_maxSamples(maxSamples > 0 ? maxSamples : 1), m_maxBytes(maxBytes), m_maxWait(maxWait)
{
}

bool OutgoingQueue::push(const CdrSample& sample)
{
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed)
      return false;
    m_samples.push_back({sample, std::chrono::steady_clock::now()});
    m_bytes += sample->bufSize();
    // The size > 1 test keeps a lone sample even when it exceeds maxBytes. With maxBytes 1000,
    // queued samples of 600 and then 500 bytes add up to 1100, so the 600-byte one is dropped and
    // 500 remain.
    while (m_samples.size() > m_maxSamples || (m_bytes > m_maxBytes && m_samples.size() > 1))
      dropOldest();
  }
  m_changed.notify_one();
  return true;
}

CdrSample OutgoingQueue::pop()
{
  std::unique_lock<std::mutex> lock(m_mutex);
  // Also wakes on close; takeOldest then gives null once nothing is left to hand out.
  m_changed.wait(lock, [this] { return m_closed || !m_samples.empty(); });
  return takeOldest();
}

CdrSample OutgoingQueue::popIfAny()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return takeOldest();
}

CdrSample OutgoingQueue::takeOldest()
{
  const auto now = std::chrono::steady_clock::now();
  // Past the hand-out deadline every waiting sample is let go, so pop returns null.
  if (m_closed && now >= m_handOutUntil)
  {
    m_samples.clear();
    m_bytes = 0;
  }
  // Handed over this late, a sample would only tell the reader of the past.
  while (m_samples.size() > 1 && now - m_samples.front().since >= m_maxWait)
    dropOldest();
  if (m_samples.empty())
    return nullptr;
  CdrSample oldest = std::move(m_samples.front().sample);
  m_samples.pop_front();
  m_bytes -= oldest->bufSize();
  return oldest;
}

void OutgoingQueue::dropOldest()
{
  m_bytes -= m_samples.front().sample->bufSize();
  m_samples.pop_front();
  ++m_dropped;
}

void OutgoingQueue::close()
{
  // time_point::min() is always past, so closeAfter clears the waiting samples at once.
  closeAfter(std::chrono::steady_clock::time_point::min());
}

void OutgoingQueue::closeAfter(std::chrono::steady_clock::time_point deadline)
{
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closed = true;
    m_handOutUntil = deadline;
    if (std::chrono::steady_clock::now() >= deadline)
    {
      m_samples.clear();
      m_bytes = 0;
    }
  }
  m_changed.notify_all();
}

bool OutgoingQueue::handingOut() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return !m_closed || std::chrono::steady_clock::now() < m_handOutUntil;
}

bool OutgoingQueue::closesWithin(std::chrono::milliseconds wait)
{
  std::unique_lock<std::mutex> lock(m_mutex);
  // Returns as soon as the queue closes; pushes also wake the wait, but the predicate sends it
  // back to waiting until then.
  return m_changed.wait_for(lock, wait, [this] { return m_closed; });
}

unsigned long OutgoingQueue::dropped() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_dropped;
}
}  // namespace RTC
