#include "platform/WindowService.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "Display.h"
#include "KeyBroadcast.h"
#include "OpenCvWindowBackend.h"
#include "rtm/FaultReport.h"

namespace platform
{
namespace
{
// The notices' source: the windows serve every component of the process.
const char* const kSource = "platform";

// How long the window thread lets the toolkit handle events between looking
// for new images: the longest a shown image waits to appear.
constexpr int kPumpMs = 5;
// The longest the first image waits for the toolkit to set itself up.
constexpr auto kStartUpWait = std::chrono::seconds(10);

// No key ever comes without a display, but the poll still takes its time,
// as it does with one: a component's cycle lasts at least its key poll.
int waitWithoutDisplay(int timeoutMs)
{
  if (timeoutMs > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
  return -1;
}

bool showable(const cv::Mat& image)
{
  const int channels = image.channels();
  return !image.empty() && image.dims == 2 && (channels == 1 || channels == 3 || channels == 4);
}
}  // namespace

// The one thread that makes every window call, started by the first image.
class WindowService::WindowThread
{
public:
  WindowThread(std::unique_ptr<WindowBackend> backend, bool stopsAtExit)
      : m_backend(std::move(backend)), m_stopsAtExit(stopsAtExit)
  {
  }
  ~WindowThread() { stop(); }

  bool hasDisplay() const { return m_backend != nullptr; }

  bool show(const std::string& title, const cv::Mat& image)
  {
    if (!showable(image))
    {
      rejectImage(title, image);
      return false;
    }
    cv::Mat copy = image.clone();
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_stopped || m_closed.count(title) > 0)
      return false;
    m_pending[title] = std::move(copy);
    if (!m_thread.joinable())
      m_thread = std::thread(&WindowThread::run, this);
    m_wake.notify_one();
    // The toolkit's set-up must not meet the process's exit: a process that
    // ends while it runs crashes. So the first images wait for it.
    m_ready.wait_for(lock, kStartUpWait, [&] { return m_setUp || m_stopped; });
    return true;
  }

  int pollKey(int timeoutMs) { return m_keys.next(timeoutMs); }
  int pollKey(int timeoutMs, const std::vector<std::string>& windows)
  {
    return m_keys.next(timeoutMs, windows);
  }

  bool isOpen(const std::string& title)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_shown.count(title) > 0 || m_pending.count(title) > 0;
  }

  void stop()
  {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stopped = true;
    }
    m_wake.notify_one();
    m_ready.notify_all();
    if (m_thread.joinable())
      m_thread.join();
    m_keys.close();
  }

private:
  void run()
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopped)
    {
      if (m_pending.empty() && m_shown.empty())
      {
        m_wake.wait(lock);
        continue;
      }
      const std::vector<std::string> shown(m_shown.begin(), m_shown.end());
      lock.unlock();
      // Before any new image: showing one into a window the user closed
      // would open it again.
      std::vector<std::string> closed;
      for (const std::string& title : shown)
        if (!m_backend->isVisible(title))
          closed.push_back(title);
      lock.lock();
      markClosed(closed);
      std::map<std::string, cv::Mat> images;
      images.swap(m_pending);
      for (const auto& image : images)
        m_shown.insert(image.first);
      lock.unlock();

      std::vector<std::string> failed;
      for (const auto& [title, image] : images)
        if (!showOne(title, image))
          failed.push_back(title);
      KeyPress key = m_backend->waitKey(kPumpMs);
      if (key.code != -1)
        m_keys.publish(std::move(key));
      if (!m_setUp && m_stopsAtExit)
        stopAtExit();

      lock.lock();
      markClosed(failed);
      if (!m_setUp)
      {
        m_setUp = true;
        m_ready.notify_all();
      }
    }
    lock.unlock();
    m_backend->closeAll();
  }

  void markClosed(const std::vector<std::string>& titles)
  {
    for (const std::string& title : titles)
    {
      m_shown.erase(title);
      m_closed.insert(title);
      m_pending.erase(title);
    }
  }

  // Exit handlers run newest first. Registered once the toolkit has set
  // itself up, ours runs before the toolkit's own clean-up, so this thread is
  // out of the toolkit by then.
  static void stopAtExit()
  {
    std::atexit([] { instance().m_thread->stop(); });
  }

  bool showOne(const std::string& title, const cv::Mat& image)
  {
    try
    {
      m_backend->show(title, image);
      return true;
    }
    catch (const std::exception& error)
    {
      RTC::reportFault(
          kSource, "window \"" + title + "\" could not be shown and stays closed: " + error.what());
      return false;
    }
  }

  // A component shows an image every cycle: each window's are counted.
  void rejectImage(const std::string& title, const cv::Mat& image)
  {
    const std::string what = image.empty() ? "an empty image"
                                           : "an image of " + std::to_string(image.dims) +
                                                 " dimensions and " +
                                                 std::to_string(image.channels()) + " channels";
    std::lock_guard<std::mutex> lock(m_mutex);
    m_badImages.fault(title, "window \"" + title + "\": cannot show " + what);
  }

  const std::unique_ptr<WindowBackend> m_backend;
  const bool m_stopsAtExit;
  KeyBroadcast m_keys;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_ready;           // the toolkit has been set up
  std::map<std::string, cv::Mat> m_pending;  // the newest image of each window, not shown yet
  std::set<std::string> m_shown;             // handed to the toolkit and not closed
  std::set<std::string> m_closed;            // never shown again
  RTC::FaultReport m_badImages{kSource};
  bool m_setUp = false;  // one pump done
  bool m_stopped = false;
  std::thread m_thread;
};

WindowService& WindowService::instance()
{
  // Never destroyed, so that a thread still calling at exit finds a stopped
  // service rather than a destroyed one.
  static WindowService* const service = [] {
    Display display = openDisplay();
    return new WindowService(
        display.available ? std::make_unique<OpenCvWindowBackend>(std::move(display.x11)) : nullptr,
        true);
  }();
  return *service;
}

WindowService::WindowService(std::unique_ptr<WindowBackend> backend)
    : WindowService(std::move(backend), false)
{
}

WindowService::WindowService(std::unique_ptr<WindowBackend> backend, bool stopsAtExit)
    : m_thread(std::make_unique<WindowThread>(std::move(backend), stopsAtExit))
{
}

WindowService::~WindowService() = default;

bool WindowService::available()
{
  if (m_thread->hasDisplay())
    return true;
  std::call_once(m_noDisplayReported, [] {
    RTC::reportFault(kSource,
                     "no display: debug windows are not shown "
                     "(set DISPLAY, or QT_QPA_PLATFORM=offscreen)");
  });
  return false;
}

bool WindowService::show(const std::string& title, const cv::Mat& image)
{
  return available() && m_thread->show(title, image);
}

int WindowService::pollKey(int timeoutMs)
{
  if (m_thread->hasDisplay())
    return m_thread->pollKey(timeoutMs);
  return waitWithoutDisplay(timeoutMs);
}

int WindowService::pollKey(int timeoutMs, const std::vector<std::string>& windows)
{
  if (m_thread->hasDisplay())
    return m_thread->pollKey(timeoutMs, windows);
  return waitWithoutDisplay(timeoutMs);
}

bool WindowService::isOpen(const std::string& title)
{
  return m_thread->isOpen(title);
}
}  // namespace platform
