// The count of live link threads, which the broker's shutdown waits on: each
// is counted off once, however often it is moved on its way into a thread.
#include <gtest/gtest.h>

#include <chrono>
#include <utility>

#include "remote/LiveLinkThreads.h"

namespace
{
using RTC::LiveLinkThread;
using RTC::waitUntilNoLinkThreads;
using std::chrono::steady_clock;

TEST(LiveLinkThreads, AMovedFromCountMovedAgainIsCountedOffOnce)
{
  {
    // Stands for a link thread that still runs.
    const LiveLinkThread stillRunning;
    {
      LiveLinkThread first;
      const LiveLinkThread second(std::move(first));
      const LiveLinkThread third(std::move(first));
    }
    const auto deadline = steady_clock::now() + std::chrono::milliseconds(200);
    waitUntilNoLinkThreads(deadline);
    EXPECT_GE(steady_clock::now(), deadline) << "the count fell to none with a thread still live";
  }
  const auto deadline = steady_clock::now() + std::chrono::seconds(10);
  waitUntilNoLinkThreads(deadline);
  EXPECT_LT(steady_clock::now(), deadline) << "the count never fell to none";
}
}  // namespace
