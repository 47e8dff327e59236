// The real surroundings' worker rest: cut short by a stop, never by a wake
// alone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Eventually.h"
#include "platform/Surroundings.h"

namespace
{
using Clock = std::chrono::steady_clock;

// The worker may not have entered rest yet when running is cleared and the wake is sent, so
// eventually allows for either order; the test requires the rest to end long before its ten
// minutes.
TEST(LocalSurroundings, AStoppedWorkersRestEndsAtTheWake)
{
  const std::shared_ptr<platform::Surroundings> surroundings = platform::localSurroundings();
  std::atomic<bool> running{true};
  std::atomic<bool> rested{false};
  std::thread worker([&] {
    surroundings->rest(std::chrono::minutes(10), running);
    rested = true;
  });
  running = false;
  surroundings->wakeRests();
  EXPECT_TRUE(middleware_test::eventually([&] { return rested.load(); }));
  worker.join();
}

TEST(LocalSurroundings, ARunningWorkersRestLastsThroughWakes)
{
  const std::shared_ptr<platform::Surroundings> surroundings = platform::localSurroundings();
  const std::chrono::milliseconds length(300);
  std::atomic<bool> running{true};
  std::atomic<bool> rested{false};
  const Clock::time_point start = Clock::now();
  std::thread worker([&] {
    surroundings->rest(length, running);
    rested = true;
  });
  // Wakes keep coming for the whole rest, yet running stays true, so the rest must still last its
  // full 300 ms.
  while (!rested)
    surroundings->wakeRests();
  worker.join();
  EXPECT_GE(Clock::now() - start, length);
}
}  // namespace
