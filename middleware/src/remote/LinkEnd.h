// The end of one link across processes. Whoever ends a link only starts its
// end: the link leaves its port at once, and the link's own thread finishes
// the end, holding the link meanwhile. Every call the end makes is over by
// its deadline, about the call time-out after the start, so that however
// many peers do not answer, ending their links together takes no longer
// than ending one.
#pragma once

#include <omniORB4/CORBA.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace RTC
{
class LinkEnd
{
public:
  // The least time a call of the end is given, also past the deadline: a
  // peer that answers is told that its link ended even when the calls
  // before took all the time.
  static const std::chrono::milliseconds kLeastCallTime;

  // Starts the end of link, which it holds until the end is over; the peer
  // is told at the end when tellPeer. Once only, by whoever took the link
  // from its port. Gives the end's deadline.
  std::chrono::steady_clock::time_point start(std::shared_ptr<void> link, bool tellPeer);
  // Bounds the calls made through peer by the time left to the end, once it
  // started; called on the thread that makes them, the link's own.
  void boundCalls(CORBA::Object_ptr peer);
  // On the link's own thread, last: tells the peer through tell, when the
  // end was asked to, and lets those waiting know that the end is over.
  // Gives back the hold on the link, for the caller to let go of last.
  std::shared_ptr<void> finish(CORBA::Object_ptr peer, const std::function<void()>& tell);
  // Returns once the end that started is over.
  void waitUntilOver();

private:
  std::mutex m_mutex;
  std::condition_variable m_overSignal;
  std::shared_ptr<void> m_link;
  std::optional<std::chrono::steady_clock::time_point> m_deadline;
  bool m_tellPeer = false;
  bool m_over = false;
};
}  // namespace RTC
