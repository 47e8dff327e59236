// Keys pressed in the process's windows, handed to every thread that polls.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/WindowBackend.h"

namespace platform
{
class KeyBroadcast
{
public:
  KeyBroadcast();

  void publish(KeyPress key);
  // The oldest key the calling thread has not had yet, waiting up to
  // timeoutMs for one; -1 when none came or the broadcast is closed. A
  // thread's first call starts it at the keys pressed from then on.
  int next(int timeoutMs);
  // As next, but only the keys pressed in one of windows, and those whose
  // window is unknown; the others are passed over.
  int next(int timeoutMs, const std::vector<std::string>& windows);
  // Wakes every waiting thread; no key comes any more.
  void close();

private:
  int next(int timeoutMs, const std::vector<std::string>* windows);
  // Sequence number of the key after the newest one kept.
  std::uint64_t end() const { return m_firstSequence + m_keys.size(); }
  // Where the calling thread stands in this broadcast.
  std::uint64_t& position();
  // Moves position past the keys the poller does not want; true when it
  // then stands at a key. Null windows want every key.
  bool seekWanted(std::uint64_t& position, const std::vector<std::string>* windows) const;

  // Distinguishes broadcasts in the per-thread positions, also when one is
  // built where a destroyed one lay.
  const std::uint64_t m_id;
  std::mutex m_mutex;
  std::condition_variable m_published;
  std::deque<KeyPress> m_keys;  // the newest keys, oldest first
  std::uint64_t m_firstSequence = 0;
  bool m_closed = false;
};
}  // namespace platform
