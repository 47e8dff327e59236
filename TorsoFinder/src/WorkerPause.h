// The detection worker's rest after each pass. Deactivation interrupts it, so
// that stopping the worker never waits out a whole rest; tests put their own
// in place to step the worker pass by pass.
#pragma once

#include <atomic>

namespace torso_finder
{
class WorkerPause
{
public:
  virtual ~WorkerPause() = default;
  // On the worker thread: returns when the rest is over, and at the latest
  // soon after running was found clear.
  virtual void rest(const std::atomic<bool>& running) = 0;
  // On the callback thread, after running was cleared.
  virtual void interrupt() = 0;
};

// The rest in use: 500 ms unless replaced.
WorkerPause& workerPause();
// Puts pause in place of the 500 ms rest; nullptr brings that back. Only
// while no worker runs; pause must outlive every worker that uses it.
void setWorkerPause(WorkerPause* pause);
}  // namespace torso_finder
