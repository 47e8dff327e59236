/*
 * Checks setRectangle and rectangleOf, which carry a rectangle in an RTC::PointCloud as two
 * points, (left, top) and (right, bottom). It also checks BatchBoundary, which tells from each
 * message's stamp whether that message begins a new batch.
 */
#include <gtest/gtest.h>

#include <vector>

#include "people_msgs/DetectionBatch.h"

namespace
{
TEST(DetectionBatch, ARectangleTravelsAsExactlyTwoCornersAndKeepsItsStamp)
{
  RTC::PointCloud message{};
  message.tm.sec = 7;
  message.tm.nsec = 9;
  // Three points are set beforehand, so the test shows setRectangle cutting the list to exactly
  // two.
  message.points.length(3);
  // Each coordinate is a sum of powers of two and so exact as a double, which lets EXPECT_EQ
  // compare the values exactly.
  people_msgs::setRectangle(message, {10.5, 20.25, 110.75, 220.125});

  ASSERT_EQ(message.points.length(), 2u);
  EXPECT_EQ(message.points[0].point.x, 10.5);
  EXPECT_EQ(message.points[0].point.y, 20.25);
  EXPECT_EQ(message.points[1].point.x, 110.75);
  EXPECT_EQ(message.points[1].point.y, 220.125);
  EXPECT_EQ(message.tm.sec, 7u);
  EXPECT_EQ(message.tm.nsec, 9u);

  const people_msgs::Rectangle read = people_msgs::rectangleOf(message);
  EXPECT_EQ(read.left, 10.5);
  EXPECT_EQ(read.top, 20.25);
  EXPECT_EQ(read.right, 110.75);
  EXPECT_EQ(read.bottom, 220.125);
}

RTC::Time stamp(CORBA::ULong sec, CORBA::ULong nsec = 0)
{
  RTC::Time time{};
  time.sec = sec;
  time.nsec = nsec;
  return time;
}

TEST(DetectionBatch, NothingSeenBeforeTheFirstMessage)
{
  EXPECT_FALSE(people_msgs::BatchBoundary().anySeen());
}

// Stamps of one stream in arrival order, and whether each begins a batch.
struct StreamCase
{
  const char* name;
  std::vector<RTC::Time> stamps;
  std::vector<bool> starts;
};

class BatchBoundaries : public testing::TestWithParam<StreamCase>
{
};

TEST_P(BatchBoundaries, FollowTheSecondsOfTheStamps)
{
  // A fresh boundary is used for each stream, so the first stamp always begins a batch, even at
  // second 0.
  people_msgs::BatchBoundary boundary;
  std::vector<bool> starts;
  for (const RTC::Time& time : GetParam().stamps)
    starts.push_back(boundary.startsBatch(time));
  EXPECT_EQ(starts, GetParam().starts);
  EXPECT_TRUE(boundary.anySeen());
}

// NextSecond, 5, 5, 6, 6: batches begin at the first 5 and the first 6. BackToAnEarlierSecond
// shows that a drop to an earlier second also begins a batch. The nanoseconds never split one.
INSTANTIATE_TEST_SUITE_P(
    DetectionBatch, BatchBoundaries,
    testing::Values(
        StreamCase{"FirstOfSecondZero", {stamp(0), stamp(0)}, {true, false}},
        StreamCase{
            "NextSecond", {stamp(5), stamp(5), stamp(6), stamp(6)}, {true, false, true, false}},
        StreamCase{"BackToAnEarlierSecond", {stamp(6), stamp(5), stamp(5)}, {true, true, false}},
        StreamCase{"NanosecondsDoNotSplit", {stamp(5, 1), stamp(5, 999999999)}, {true, false}}),
    [](const testing::TestParamInfo<StreamCase>& paramInfo) { return paramInfo.param.name; });
}  // namespace
