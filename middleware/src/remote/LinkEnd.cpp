#include "LinkEnd.h"

#include <algorithm>

#include "rtm/Orb.h"

namespace RTC
{
// Far beyond what a call to a peer that answers takes on one machine, and
// twice over well within the margin the broker's end gives the links.
const std::chrono::milliseconds LinkEnd::kLeastCallTime{100};

std::chrono::steady_clock::time_point LinkEnd::start(std::shared_ptr<void> link, bool tellPeer)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_link = std::move(link);
  m_tellPeer = tellPeer;
  m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(callTimeoutMs());
  return *m_deadline;
}

void LinkEnd::boundCalls(CORBA::Object_ptr peer)
{
  std::optional<std::chrono::steady_clock::time_point> deadline;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    deadline = m_deadline;
  }
  if (!deadline)
    return;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      *deadline - std::chrono::steady_clock::now());
  RTC::boundCalls(peer, std::max(left, kLeastCallTime));
}

std::shared_ptr<void> LinkEnd::finish(CORBA::Object_ptr peer, const std::function<void()>& tell)
{
  bool tellPeer;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    tellPeer = m_tellPeer;
  }
  if (tellPeer)
  {
    boundCalls(peer);
    try
    {
      tell();
    }
    catch (const CORBA::Exception&)
    {
      // A peer that is gone has nothing left to end; one that is stopped
      // takes the call once it goes on, or finds the link gone by itself.
    }
  }
  std::shared_ptr<void> link;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    link = std::move(m_link);
    m_over = true;
  }
  m_overSignal.notify_all();
  return link;
}

void LinkEnd::waitUntilOver()
{
  std::unique_lock<std::mutex> lock(m_mutex);
  m_overSignal.wait(lock, [this] { return m_over; });
}
}  // namespace RTC
