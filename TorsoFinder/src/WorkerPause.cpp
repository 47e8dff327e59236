#include "WorkerPause.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace torso_finder
{
namespace
{
class TimedPause : public WorkerPause
{
public:
  void rest(const std::atomic<bool>& running) override
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait_for(lock, std::chrono::milliseconds(500), [&running] { return !running; });
  }

  void interrupt() override
  {
    // Taken so that a worker between its check of running and its wait
    // cannot miss the wake-up.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_wake.notify_all();
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_wake;
};

TimedPause g_timedPause;
WorkerPause* g_pause = &g_timedPause;
}  // namespace

WorkerPause& workerPause()
{
  return *g_pause;
}

void setWorkerPause(WorkerPause* pause)
{
  g_pause = pause != nullptr ? pause : &g_timedPause;
}
}  // namespace torso_finder
