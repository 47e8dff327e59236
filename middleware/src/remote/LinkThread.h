// The thread that serves one link across processes. The link finishes its
// end on this thread, which holds it meanwhile, and may then be let go of on
// it: the thread is joined everywhere else, and counted among the live link
// threads until its function, link and all, is over.
#pragma once

#include <thread>
#include <utility>

#include "LiveLinkThreads.h"

namespace RTC
{
class LinkThread
{
public:
  template <class Body>
  explicit LinkThread(Body body)
      // Counted from here, so that no moment passes in which the thread
      // lives uncounted; the function owns the count, as it may outlive this.
      : m_thread([body = std::move(body), live = LiveLinkThread()]() mutable { body(); })
  {
  }
  LinkThread(const LinkThread&) = delete;
  LinkThread& operator=(const LinkThread&) = delete;
  ~LinkThread()
  {
    if (!m_thread.joinable())
      return;
    if (onIt())
      m_thread.detach();
    else
      m_thread.join();
  }

private:
  bool onIt() const { return m_thread.get_id() == std::this_thread::get_id(); }

  std::thread m_thread;
};
}  // namespace RTC
