/*
 * Records what a component shows, prints and polls in plain members, and counts its pauses and
 * rests under one mutex instead of waiting them out. Every pause or rest goes through arrive(): it
 * counts the pause, tallies its duration, wakes any waiter and hands back the action set for that
 * pause number. Any thread other than the constructing one is a worker; the first time it pauses
 * it joins a shared WorkerCount, and it leaves when the thread ends. After holdRests(), each rest
 * waits for a permit from nextPass() or for running to turn false. takePauses() starts the
 * counting and numbering over.
 */
#include "FakeSurroundings.h"

namespace testing_support
{
// Atomics, so that workers can update the counts without taking m_mutex, including from a thread's
// exit.
struct FakeSurroundings::WorkerCount
{
  std::atomic<int> live{0};
  std::atomic<int> most{0};
  std::atomic<int> started{0};

  void begin()
  {
    ++started;
    const int now = ++live;
    int seen = most;
    // Raises most to now unless another thread has already stored more. For example, live goes
    // from 1 to 2 with most at 1: the exchange stores 2. If a failed exchange reloads seen as 3,
    // the loop ends and 3 stays.
    while (now > seen && !most.compare_exchange_weak(seen, now))
    {
    }
  }
};

namespace
{
// Ends with its worker thread, before that thread can be joined. Weak, so
// that a thread outliving its fake leaves it alone.
struct WorkerPresence
{
  std::weak_ptr<FakeSurroundings::WorkerCount> count;
  ~WorkerPresence()
  {
    if (auto alive = count.lock())
      --alive->live;
  }
};
// One per thread. Its destructor runs at thread exit and takes the thread out of the live count.
thread_local WorkerPresence t_presence;

const std::chrono::milliseconds kWorkerPause(1);
const std::chrono::seconds kDeadline(30);
}  // namespace

FakeSurroundings::FakeSurroundings()
    : m_testThread(std::this_thread::get_id()), m_workers(std::make_shared<WorkerCount>())
{
}

bool FakeSurroundings::show(const std::string& title, const cv::Mat& image)
{
  shown.push_back({title, image.clone()});
  return true;
}

bool FakeSurroundings::isOpen(const std::string& title)
{
  for (const Shown& window : shown)
    if (window.title == title)
      return true;
  return false;
}

int FakeSurroundings::pollKey(int timeoutMs, const std::vector<std::string>& windows)
{
  keyPollTimeouts.push_back(timeoutMs);
  keyPollWindows.push_back(windows);
  if (m_keys.empty())
    return -1;
  const int key = m_keys.front();
  m_keys.pop_front();
  return key;
}

void FakeSurroundings::pressKey(int key)
{
  m_keys.push_back(key);
}

void FakeSurroundings::clearConsole()
{
  consoleText << "<clear>\n";
}

std::ostream& FakeSurroundings::console()
{
  return consoleText;
}

std::function<void()> FakeSurroundings::arrive(std::chrono::milliseconds duration)
{
  // Registers a worker on its first pause. A thread that was counted for an earlier fake points at
  // another WorkerCount, so it is counted again for this one.
  if (onWorker() && t_presence.count.lock() != m_workers)
  {
    t_presence.count = m_workers;
    m_workers->begin();
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  ++m_pauses;
  ++m_lengths[duration];
  m_changed.notify_all();
  // Actions are keyed by the number of the pause since the last takePauses(): during(3, f) runs f
  // at the third. The action is run by the caller after the lock is released, so it may call back
  // into this object.
  const auto action = m_actions.find(m_pauses);
  return action != m_actions.end() ? action->second : nullptr;
}

void FakeSurroundings::pause(std::chrono::milliseconds duration)
{
  if (const std::function<void()> action = arrive(duration))
    action();
  // The test thread never sleeps. A worker sleeps 1 ms, so that its loop does not spin.
  if (onWorker())
    std::this_thread::sleep_for(kWorkerPause);
}

void FakeSurroundings::rest(std::chrono::milliseconds duration, const std::atomic<bool>& running)
{
  if (const std::function<void()> action = arrive(duration))
    action();
  std::unique_lock<std::mutex> lock(m_mutex);
  // Until holdRests(), a rest is a 1 ms sleep on any thread.
  if (!m_holdRests)
  {
    lock.unlock();
    std::this_thread::sleep_for(kWorkerPause);
    return;
  }
  // Ends on a permit or on the stop; wakeRests() wakes the wait so that running is looked at
  // again. A stop consumes no permit.
  m_changed.wait(lock, [&] { return m_permits > 0 || !running; });
  if (m_permits > 0)
    --m_permits;
}

void FakeSurroundings::wakeRests()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_changed.notify_all();
}

long FakeSurroundings::pauses()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_pauses;
}

std::map<std::chrono::milliseconds, long> FakeSurroundings::pauseLengths()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_lengths;
}

void FakeSurroundings::during(long pause, std::function<void()> action)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  // A second action for the same pause number replaces the first.
  m_actions[pause] = std::move(action);
}

long FakeSurroundings::takePauses()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  const long count = m_pauses;
  m_pauses = 0;
  m_lengths.clear();
  m_actions.clear();
  return count;
}

bool FakeSurroundings::awaitPauses(long total)
{
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_changed.wait_for(lock, kDeadline, [&] { return m_pauses >= total; });
}

void FakeSurroundings::holdRests()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_holdRests = true;
}

bool FakeSurroundings::nextPass()
{
  long target;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The permit releases the resting worker. The worker's next pause or rest raises the count to
    // target, and that ends the wait in awaitPauses().
    target = m_pauses + 1;
    ++m_permits;
    m_changed.notify_all();
  }
  return awaitPauses(target);
}

int FakeSurroundings::liveWorkers() const
{
  return m_workers->live;
}

int FakeSurroundings::mostLiveWorkers() const
{
  return m_workers->most;
}

int FakeSurroundings::workersStarted() const
{
  return m_workers->started;
}
}  // namespace testing_support
