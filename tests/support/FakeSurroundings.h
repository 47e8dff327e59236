// Stands in for a component's surroundings: keeps what would be shown and
// printed, hands out the keys the test presses, and counts the pauses instead
// of waiting them out. A worker thread's pauses take 1 ms, so that it does
// not spin; its rests can instead be held until the test lets it make
// another pass.
#pragma once

#include <opencv2/core.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Surroundings.h"

namespace testing_support
{
class FakeSurroundings : public platform::Surroundings
{
public:
  // Made on the test's thread: the pauses of every other thread are a
  // worker's.
  FakeSurroundings();

  bool show(const std::string& title, const cv::Mat& image) override;
  bool isOpen(const std::string& title) override;
  int pollKey(int timeoutMs, const std::vector<std::string>& windows) override;
  void pause(std::chrono::milliseconds duration) override;
  void rest(std::chrono::milliseconds duration, const std::atomic<bool>& running) override;
  void wakeRests() override;
  void clearConsole() override;
  std::ostream& console() override;

  // Windows, keys and console: read on the thread of the component's callbacks.
  struct Shown
  {
    std::string title;
    cv::Mat image;
  };
  std::vector<Shown> shown;
  // The next polls give these keys in turn, then -1.
  void pressKey(int key);
  std::vector<int> keyPollTimeouts;
  std::vector<std::vector<std::string>> keyPollWindows;
  // What was written to the console; a clear as a line "<clear>".
  std::ostringstream consoleText;

  // Pauses and rests, counted together since the last takePauses().
  long pauses();
  std::map<std::chrono::milliseconds, long> pauseLengths();
  // Runs action during the pause with this number, as a person acting late would.
  void during(long pause, std::function<void()> action);
  // The pauses since the last call; the numbering and the actions start over.
  long takePauses();
  // Waits until total pauses were counted; false when that takes longer than
  // 30 s, which only a hung worker would need.
  [[nodiscard]] bool awaitPauses(long total);

  // From now on each rest lasts until nextPass() or the worker's stop.
  void holdRests();
  // Lets the resting worker make one more pass and waits until it rests again.
  [[nodiscard]] bool nextPass();

  // Worker threads that paused at least once: those not ended yet, the most
  // alive at once, and all.
  int liveWorkers() const;
  int mostLiveWorkers() const;
  int workersStarted() const;

  struct WorkerCount;

private:
  // Counts the pause and gives the action to run during it, if any.
  std::function<void()> arrive(std::chrono::milliseconds duration);
  bool onWorker() const { return std::this_thread::get_id() != m_testThread; }

  const std::thread::id m_testThread;
  std::deque<int> m_keys;

  std::mutex m_mutex;
  std::condition_variable m_changed;
  long m_pauses = 0;
  std::map<std::chrono::milliseconds, long> m_lengths;
  std::map<long, std::function<void()>> m_actions;
  bool m_holdRests = false;
  int m_permits = 0;
  std::shared_ptr<WorkerCount> m_workers;
};
}  // namespace testing_support
