// Real frames in through "image", bodies out on "position".
#include <cmath>
#include <set>

#include "TorsoFinderFixture.h"

namespace
{
using torso_test::TorsoFinderTest;

// The same checks run for every entry of kTestFrames, and GetParam gives the frame's file and the
// body expected in it.
class RealFrame : public TorsoFinderTest,
                  public ::testing::WithParamInterface<torso_test::FrameCase>
{
};

TEST_P(RealFrame, PublishesOneBatchWithTheBodyInFramePixels)
{
  host();
  activateOn(torso_test::loadFrame(GetParam().file));

  const std::string output = tickCapturingOutput();
  const std::vector<RTC::PointCloud> batch = published();

  ASSERT_FALSE(batch.empty());
  EXPECT_EQ(output, torso_test::kBodyCountLabel + std::to_string(batch.size()) + "\n");
  // Each message's timestamp goes into a set, so one entry after the loop means the whole batch
  // shares a stamp, and a nonzero seconds field means the stamp was really set.
  std::set<std::pair<unsigned long, unsigned long>> stamps;
  for (const RTC::PointCloud& message : batch)
  {
    ASSERT_EQ(message.points.length(), 2u);
    stamps.insert({message.tm.sec, message.tm.nsec});
    // The check passes only for multiples of the downscale. With 1.2, a value of 120 divides to
    // 100 and comes back as 120, while 121 rounds to 101 and comes back as 121.2, which fails.
    const torso_test::Corners corners = torso_test::cornersOf(message);
    // Search-image pixels times the downscale, not the frame-to-search ratio.
    for (double value : {corners.left, corners.top, corners.right, corners.bottom})
      EXPECT_DOUBLE_EQ(std::round(value / torso_test::kDefaultDownscale) *
                           static_cast<double>(torso_test::kDefaultDownscale),
                       value);
  }
  EXPECT_EQ(stamps.size(), 1u);
  EXPECT_NE(stamps.begin()->first, 0u);
  EXPECT_TRUE(torso_test::anyBodyNear(batch, torso_test::frameCorners(GetParam().body)));
}

INSTANTIATE_TEST_SUITE_P(TestFrames, RealFrame, torso_test::kTestFrames, torso_test::FrameName());

TEST_F(TorsoFinderTest, PublishesEachResultOnceAndNothingWhileTheWorkerRests)
{
  host();
  activateOn(torso_test::loadFrame("vtest_544.png"));
  harness->tick();
  ASSERT_FALSE(published().empty());

  // The two ticks after the first publication must neither write that result again nor print
  // anything, not even a zero count, while the worker waits for its next pass.
  const std::string output = tickCapturingOutput() + tickCapturingOutput();
  EXPECT_TRUE(published().empty());
  EXPECT_EQ(output, "");
}

TEST_F(TorsoFinderTest, AnEmptyResultPrintsZeroAndWritesNothing)
{
  host();
  activateOn(cv::Mat(480, 640, CV_8UC3, cv::Scalar(80, 80, 80)));
  // A uniform grey frame holds no body, so the count line still prints 0 but nothing goes out on
  // position.
  EXPECT_EQ(tickCapturingOutput(), torso_test::kBodyCountLabel + "0\n");
  EXPECT_TRUE(published().empty());
}

TEST_F(TorsoFinderTest, SearchesTheNewestFrameOfEachPass)
{
  host();
  activateOn(cv::Mat(480, 640, CV_8UC3, cv::Scalar(80, 80, 80)));
  harness->tick();
  ASSERT_TRUE(published().empty());

  // The grey frame's pass has finished, so the real frame sent now waits for the pass that
  // nextPass starts, and only the tick after that publishes.
  send(torso_test::loadFrame("vtest_544.png"));
  harness->tick();
  ASSERT_TRUE(surroundings->nextPass());
  harness->tick();
  EXPECT_FALSE(published().empty());
}

TEST_F(TorsoFinderTest, DownscaleChangedWhileActiveWaitsForTheNextActivation)
{
  host();
  activateOn(torso_test::loadFrame("vtest_544.png"));
  // The new downscale is accepted but not used yet: both this pass and the next still find the
  // body at its known place, which a scale of 1000 would not.
  ASSERT_TRUE(harness->configure("downscale", "1000"));
  harness->tick();
  EXPECT_FALSE(published().empty());

  ASSERT_TRUE(surroundings->nextPass());
  harness->tick();
  EXPECT_TRUE(torso_test::anyBodyNear(published(), torso_test::frameCorners(torso_test::kBody544)));
}

TEST_F(TorsoFinderTest, AfterReactivationSearchesTheLastFrameOfTheEarlierActivation)
{
  host({"show_detected_image:1"});
  activateOn(torso_test::loadFrame("vtest_544.png"));
  harness->tick();
  ASSERT_FALSE(published().empty());
  ASSERT_EQ(harness->deactivate(), RTC::RTC_OK);

  // No frame is sent after reactivation, so a published body can only come from the frame kept
  // from the earlier activation.
  activateAndAwaitFirstPass();
  const size_t shown = surroundings->shown.size();
  harness->tick();
  EXPECT_FALSE(published().empty());
  EXPECT_EQ(surroundings->shown.size(), shown) << "nothing is drawn before a frame arrives";
}
}  // namespace
