/*
 * Replaces the component's surroundings for as long as one object lives: the constructor installs
 * lambdas that route worker pauses, shown images and key polls into this object, and the
 * destructor restores the defaults. Each pause counts a pass under m_mutex and wakes
 * waitForPasses. A thread-local marker registers each worker thread on its first pause and reports
 * its exit through workerEnded.
 */
#include "FakeSurroundings.h"

#include <chrono>
#include <thread>

#include "Surroundings.h"

namespace
{
// Ends with its worker thread, before that thread can be joined, and tells
// its owner so.
struct WorkerPresence
{
  // Set on a thread's first pause; on a thread that never pauses it stays null, so that thread's
  // exit changes no count.
  FakeSurroundings* owner = nullptr;
  ~WorkerPresence()
  {
    if (owner != nullptr)
      owner->workerEnded();
  }
};
thread_local WorkerPresence t_presence;
}  // namespace

FakeSurroundings::FakeSurroundings()
{
  hue_mask::Surroundings fake;
  fake.pauseWorker = [this] { pause(); };
  fake.show = [this](const std::string& title, const cv::Mat& image) {
    shown.push_back({title, image.clone()});
  };
  fake.pollKey = [this](int timeoutMs, const std::vector<std::string>& windows) {
    return pollKey(timeoutMs, windows);
  };
  hue_mask::setSurroundings(fake);
}

FakeSurroundings::~FakeSurroundings()
{
  hue_mask::setSurroundings(hue_mask::defaultSurroundings());
}

void FakeSurroundings::pause()
{
  // Sleeps before taking the lock, so a test thread can read the counts during the worker's pause.
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::lock_guard<std::mutex> lock(m_mutex);
  if (t_presence.owner == nullptr)
  {
    t_presence.owner = this;
    ++m_liveWorkers;
    ++m_workersStarted;
  }
  ++m_passes;
  m_passed.notify_all();
}

void FakeSurroundings::workerEnded()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  --m_liveWorkers;
}

bool FakeSurroundings::waitForPasses(int count)
{
  std::unique_lock<std::mutex> lock(m_mutex);
  // Counted from the passes at the time of the call: with 5 passes so far, waitForPasses(2)
  // returns true once the count reaches 7.
  const long target = m_passes + count;
  return m_passed.wait_for(lock, std::chrono::seconds(20), [&] { return m_passes >= target; });
}

int FakeSurroundings::liveWorkers()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_liveWorkers;
}

int FakeSurroundings::workersStarted()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_workersStarted;
}

void FakeSurroundings::pressKey(int key)
{
  m_keys.push_back(key);
}

int FakeSurroundings::pollKey(int timeoutMs, const std::vector<std::string>& windows)
{
  m_lastPollTimeoutMs = timeoutMs;
  m_lastPollWindows = windows;
  if (m_keys.empty())
    return -1;
  const int key = m_keys.front();
  m_keys.pop_front();
  return key;
}
