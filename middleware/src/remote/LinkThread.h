// The thread that serves one link across processes. The link may end from
// this thread itself, when it finds the peer gone, and may then be let go of
// on it: the thread is joined everywhere else.
#pragma once

#include <thread>
#include <utility>

namespace RTC
{
class LinkThread
{
public:
  template <class Body>
  explicit LinkThread(Body body) : m_thread(std::move(body))
  {
  }
  LinkThread(const LinkThread&) = delete;
  LinkThread& operator=(const LinkThread&) = delete;
  ~LinkThread()
  {
    if (m_thread.joinable() && onIt())
      m_thread.detach();
    else
      finish();
  }

  // Waits until the thread has ended, unless called on it.
  void finish()
  {
    if (m_thread.joinable() && !onIt())
      m_thread.join();
  }

private:
  bool onIt() const { return m_thread.get_id() == std::this_thread::get_id(); }

  std::thread m_thread;
};
}  // namespace RTC
