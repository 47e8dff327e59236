// The queue of a link to another process: bounded by count, by bytes and by
// how long a sample waits, it drops the oldest samples and counts them, keeps
// the newest however large or old, wakes its sender for each sample and when
// it closes, and on an orderly end still hands out what waits.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <vector>

#include "SizedSample.h"
#include "remote/OutgoingQueue.h"

namespace
{
using middleware_test::sampleOfSize;

const std::chrono::milliseconds kNoWaitBound = std::chrono::hours(1);

struct Bounds
{
  const char* what;
  size_t maxSamples;
  size_t maxBytes;
  std::vector<size_t> pushed;  // sizes, each distinct
  std::vector<size_t> left;    // sizes, oldest first
};

TEST(OutgoingQueue, DropsTheOldestBeyondEitherBoundAndCountsThem)
{
  const std::vector<Bounds> table{
      {"under both bounds", 3, 100, {1, 2, 3}, {1, 2, 3}},
      {"one sample too many", 3, 100, {1, 2, 3, 4}, {2, 3, 4}},
      {"twice the count", 2, 100, {1, 2, 3, 4}, {3, 4}},
      {"bytes beyond the bound", 10, 10, {4, 5, 6}, {6}},
      {"a sample larger than the bound", 10, 10, {1, 2, 30}, {30}},
      {"a small one after a large one", 10, 10, {30, 1}, {1}},
  };
  for (const Bounds& row : table)
  {
    RTC::OutgoingQueue queue(row.maxSamples, row.maxBytes, kNoWaitBound);
    for (size_t size : row.pushed)
      ASSERT_TRUE(queue.push(sampleOfSize(size))) << row.what;
    std::vector<size_t> left;
    for (size_t k = 0; k < row.left.size(); ++k)
      left.push_back(queue.pop()->bufSize());
    EXPECT_EQ(row.left, left) << row.what;
    EXPECT_EQ(row.pushed.size() - row.left.size(), queue.dropped()) << row.what;
  }
}

TEST(OutgoingQueue, ASenderWaitsForTheNextSampleAndIsWokenWhenItCloses)
{
  RTC::OutgoingQueue queue(4, 1000, kNoWaitBound);
  auto next = std::async(std::launch::async, [&] { return queue.pop(); });
  const RTC::CdrSample sample = sampleOfSize(5);
  ASSERT_TRUE(queue.push(sample));
  EXPECT_EQ(sample, next.get());

  auto last = std::async(std::launch::async, [&] { return queue.pop(); });
  queue.close();
  EXPECT_EQ(nullptr, last.get());
  EXPECT_FALSE(queue.push(sample));
  EXPECT_EQ(nullptr, queue.pop());
}

TEST(OutgoingQueue, AnOrderlyEndHandsOutWhatWaitsUntilItsDeadline)
{
  const auto later = std::chrono::steady_clock::now() + std::chrono::hours(1);
  const auto earlier = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  for (const auto& deadline : {later, earlier})
  {
    const bool inTime = deadline == later;
    RTC::OutgoingQueue queue(4, 1000, kNoWaitBound);
    const RTC::CdrSample first = sampleOfSize(1);
    const RTC::CdrSample second = sampleOfSize(2);
    ASSERT_TRUE(queue.push(first));
    ASSERT_TRUE(queue.push(second));
    queue.closeAfter(deadline);
    EXPECT_FALSE(queue.push(sampleOfSize(3))) << inTime;
    if (inTime)
    {
      EXPECT_EQ(first, queue.pop());
      EXPECT_EQ(second, queue.pop());
    }
    EXPECT_EQ(nullptr, queue.pop()) << inTime;
  }
}

TEST(OutgoingQueue, HandsOutNoSampleThatWaitedTooLongButTheNewest)
{
  // Every sample has waited long enough the moment it is queued.
  RTC::OutgoingQueue queue(10, 1000, std::chrono::milliseconds(0));
  const RTC::CdrSample newest = sampleOfSize(3);
  for (const RTC::CdrSample& sample : {sampleOfSize(1), sampleOfSize(2), newest})
    ASSERT_TRUE(queue.push(sample));
  EXPECT_EQ(newest, queue.popIfAny());
  EXPECT_EQ(2u, queue.dropped());
  EXPECT_EQ(nullptr, queue.popIfAny());

  const RTC::CdrSample alone = sampleOfSize(4);
  ASSERT_TRUE(queue.push(alone));
  EXPECT_EQ(alone, queue.pop());
  EXPECT_EQ(2u, queue.dropped());
}
}  // namespace
