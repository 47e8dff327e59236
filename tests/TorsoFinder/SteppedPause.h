// A worker rest that holds the detection worker until the test lets it make
// another pass, and counts the worker threads alive.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "WorkerPause.h"

namespace torso_test
{
// Worker threads alive now and at most at once, counted from their first
// rest to their exit.
inline std::atomic<int> g_liveWorkers{0};
inline std::atomic<int> g_mostLiveWorkers{0};

struct WorkerLife
{
  WorkerLife()
  {
    const int live = ++g_liveWorkers;
    int most = g_mostLiveWorkers;
    while (live > most && !g_mostLiveWorkers.compare_exchange_weak(most, live))
    {
    }
  }
  ~WorkerLife() { --g_liveWorkers; }
};

// Holds the worker at rest until the test lets it make another pass.
class SteppedPause : public torso_finder::WorkerPause
{
public:
  void rest(const std::atomic<bool>& running) override
  {
    static thread_local WorkerLife life;
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_rests;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_permits > 0 || !running; });
    if (m_permits > 0)
      --m_permits;
  }
  void interrupt() override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_changed.notify_all();
  }

  // Waits until the workers have come to rest total times in all, each
  // worker's first rest following its first pass.
  void awaitRests(int total)
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    const bool arrived = m_changed.wait_for(lock, std::chrono::seconds(30),
                                            [&] { return m_rests >= total; });
    ASSERT_TRUE(arrived) << "the worker did not come to rest " << total << " times";
  }
  // Lets the resting worker make one more pass and waits until it rests again.
  void nextPass()
  {
    int target;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      target = m_rests + 1;
      ++m_permits;
      m_changed.notify_all();
    }
    awaitRests(target);
  }
  int rests()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_rests;
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_rests = 0;
  int m_permits = 0;
};
}  // namespace torso_test
