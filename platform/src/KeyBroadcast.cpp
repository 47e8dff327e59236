#include "KeyBroadcast.h"

#include <algorithm>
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

void KeyBroadcast::publish(KeyPress key)
{
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_keys.push_back(std::move(key));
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
  return next(timeoutMs, nullptr);
}

int KeyBroadcast::next(int timeoutMs, const std::vector<std::string>& windows)
{
  return next(timeoutMs, &windows);
}

bool KeyBroadcast::seekWanted(std::uint64_t& position,
                              const std::vector<std::string>* windows) const
{
  // A thread that fell behind the kept keys goes on with the oldest kept.
  position = std::max(position, m_firstSequence);
  for (; position < end(); ++position)
  {
    const std::string& window = m_keys[position - m_firstSequence].window;
    // A key whose window is unknown goes to everyone: better seen twice than lost.
    if (windows == nullptr || window.empty() ||
        std::find(windows->begin(), windows->end(), window) != windows->end())
      return true;
  }
  return false;
}

int KeyBroadcast::next(int timeoutMs, const std::vector<std::string>* windows)
{
  std::unique_lock<std::mutex> lock(m_mutex);
  std::uint64_t& position = this->position();
  if (timeoutMs > 0)
    m_published.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                         [&] { return m_closed || seekWanted(position, windows); });
  if (m_closed || !seekWanted(position, windows))
    return -1;
  return m_keys[position++ - m_firstSequence].code;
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
