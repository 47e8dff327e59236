// lost-peer-host: a manager like rtc-host, with rtc-host's options, that
// shuts down the moment one of its links reports its peer gone, and ends as
// a program should: components and ports first, then the manager, then the
// broker. The link that reports is then still on its way out, on its own
// thread: it is held in its report until the broker has been shut down, or
// for a third of the call time-out at most, well within what the shutdown
// waits for links.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>
#include <utility>

#include "rtm/Manager.h"
#include "rtm/Orb.h"

namespace
{
// Passes what is written on to out; shuts the manager down at a lost
// peer's report and holds its writer.
class ReportHold : public std::streambuf
{
public:
  ReportHold(std::streambuf* out, std::function<void()> shutDown)
      : m_out(out), m_shutDown(std::move(shutDown))
  {
  }

  // Lets the held writer go, and returns once it has left.
  void brokerDown()
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_brokerDown = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return !m_holding; });
  }

protected:
  int_type overflow(int_type c) override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_out->sputc(traits_type::to_char_type(c));
  }

  // Each report comes in one piece.
  std::streamsize xsputn(const char* text, std::streamsize count) override
  {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_out->sputn(text, count);
      m_out->pubsync();
    }
    if (std::string(text, static_cast<size_t>(count)).find("the link is dropped") ==
        std::string::npos)
      return count;
    m_shutDown();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_holding = true;
    m_changed.wait_for(lock, std::chrono::milliseconds(RTC::callTimeoutMs() / 3),
                       [this] { return m_brokerDown; });
    m_holding = false;
    m_changed.notify_all();
    return count;
  }

private:
  std::streambuf* const m_out;
  const std::function<void()> m_shutDown;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_holding = false;
  bool m_brokerDown = false;
};
}  // namespace

int main(int argc, char** argv)
{
  RTC::Manager* manager = RTC::Manager::init(argc, argv);
  // Lives to the process's end: a link thread may still be leaving it.
  static ReportHold hold(std::cerr.rdbuf(), [manager] { manager->shutdown(); });
  std::streambuf* const standardError = std::cerr.rdbuf(&hold);
  manager->activateManager();
  manager->runManager(false);
  RTC::Manager::terminate();
  RTC::shutdownOrb(0);
  hold.brokerDown();
  std::cerr.rdbuf(standardError);
  return 0;
}
