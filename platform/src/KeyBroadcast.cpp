#include "KeyBroadcast.h"

#include <atomic>
#include <chrono>
#include <unordered_map>

namespace platform
{
namespace
{
// A thread that stops polling must not make the others' keys pile up.
constexpr std::size_t kKeysKept = 64;

std::uint64_t newBroadcastId()
{
  static std::atomic<std::uint64_t> next{0};
  return next++;
}
}  // namespace

KeyBroadcast::KeyBroadcast() : m_id(newBroadcastId()) {}

void KeyBroadcast::publish(int key)
{
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_keys.push_back(key);
    if (m_keys.size() > kKeysKept)
    {
      m_keys.pop_front();
      ++m_firstSequence;
    }
  }
  m_published.notify_all();
}

std::uint64_t& KeyBroadcast::position()
{
  // Positions live and die with their thread.
  thread_local std::unordered_map<std::uint64_t, std::uint64_t> positions;
  auto [entry, added] = positions.try_emplace(m_id, end());
  return entry->second;
}

int KeyBroadcast::next(int timeoutMs)
{
  std::unique_lock<std::mutex> lock(m_mutex);
  std::uint64_t& position = this->position();
  if (timeoutMs > 0)
    m_published.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                         [&] { return m_closed || position < end(); });
  if (m_closed || position >= end())
    return -1;
  // A thread that fell behind the kept keys goes on with the oldest kept.
  if (position < m_firstSequence)
    position = m_firstSequence;
  return m_keys[position++ - m_firstSequence];
}

void KeyBroadcast::close()
{
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closed = true;
  }
  m_published.notify_all();
}
}  // namespace platform
