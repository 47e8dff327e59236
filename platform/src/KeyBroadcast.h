// Keys pressed in the process's windows, handed to every thread that polls.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace platform
{
class KeyBroadcast
{
public:
  KeyBroadcast();

  void publish(int key);
  // The oldest key the calling thread has not had yet, waiting up to
  // timeoutMs for one; -1 when none came or the broadcast is closed. A
  // thread's first call starts it at the keys pressed from then on.
  int next(int timeoutMs);
  // Wakes every waiting thread; no key comes any more.
  void close();

private:
  // Sequence number of the key after the newest one kept.
  std::uint64_t end() const { return m_firstSequence + m_keys.size(); }
  // Where the calling thread stands in this broadcast.
  std::uint64_t& position();

  // Distinguishes broadcasts in the per-thread positions, also when one is
  // built where a destroyed one lay.
  const std::uint64_t m_id;
  std::mutex m_mutex;
  std::condition_variable m_published;
  std::deque<int> m_keys;  // the newest keys, oldest first
  std::uint64_t m_firstSequence = 0;
  bool m_closed = false;
};
}  // namespace platform
