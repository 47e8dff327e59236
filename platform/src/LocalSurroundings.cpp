/*
 * Implements the process's surroundings: window calls go to the shared WindowService singleton,
 * pauses sleep the calling thread, and rests wait on a condition variable owned by each instance,
 * which wakeRests interrupts; the console is standard output.
 */
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <thread>

#include "platform/Console.h"
#include "platform/Surroundings.h"
#include "platform/WindowService.h"

namespace platform
{
namespace
{
class LocalSurroundings : public Surroundings
{
public:
  bool show(const std::string& title, const cv::Mat& image) override
  {
    return WindowService::instance().show(title, image);
  }
  bool isOpen(const std::string& title) override { return WindowService::instance().isOpen(title); }
  int pollKey(int timeoutMs, const std::vector<std::string>& windows) override
  {
    return WindowService::instance().pollKey(timeoutMs, windows);
  }

  // Unlike rest, this cannot be cut short.
  void pause(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
  void rest(std::chrono::milliseconds duration, const std::atomic<bool>& running) override
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Ends after duration or once running is false; the predicate is checked before waiting, so an
    // already cleared flag returns at once, and spurious wake-ups recheck it.
    m_wake.wait_for(lock, duration, [&running] { return !running; });
  }
  void wakeRests() override
  {
    // Taken so that a worker between its check of running and its wait
    // cannot miss the wake-up.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_wake.notify_all();
  }

  void clearConsole() override { platform::clearConsole(); }
  std::ostream& console() override { return std::cout; }

private:
  std::mutex m_mutex;
  std::condition_variable m_wake;
};
}  // namespace

std::shared_ptr<Surroundings> localSurroundings()
{
  return std::make_shared<LocalSurroundings>();
}
}  // namespace platform
