// The "Detect result" drawing: each batch at full green, then fading out
// over 30 cycles; the window shown only while asked for; escape.
#include "TorsoFinderFixture.h"

namespace
{
const cv::Vec3b kGrey(50, 50, 50);

class FadingDisplayTest : public torso_test::TorsoFinderTest
{
protected:
  // Publishes the body of the real frame, drawn from then on onto a plain
  // grey frame so that its colour can be read off the drawing.
  void publishBodyOverGrey()
  {
    host({"show_detected_image:1"});
    activateOn(torso_test::loadFrame("vtest_544.png"));
    send(cv::Mat(480, 640, CV_8UC3, cv::Scalar(kGrey[0], kGrey[1], kGrey[2])));
    harness->tick();
    const std::vector<RTC::PointCloud> batch = published();
    ASSERT_FALSE(batch.empty());
    const torso_test::Corners corners = torso_test::cornersOf(batch.front());
    topEdge = cv::Point(static_cast<int>((corners.left + corners.right) / 2),
                        static_cast<int>(corners.top));
  }
  cv::Vec3b shownAtTopEdge() const
  {
    return surroundings->shown.back().image.at<cv::Vec3b>(topEdge);
  }

  cv::Point topEdge;
};

TEST_F(FadingDisplayTest, GreenFadesOverThirtyCyclesThenTheRectangleIsForgotten)
{
  publishBodyOverGrey();
  const std::vector<int> expectedGreen{255, 255, 246, 238, 229, 221, 212, 204, 195, 187, 178,
                                       170, 161, 153, 144, 136, 127, 119, 110, 102, 93,  85,
                                       76,  68,  59,  51,  42,  34,  25,  17,  8,   0};

  for (size_t cycle = 0; cycle < expectedGreen.size(); ++cycle)
  {
    if (cycle > 0)
      harness->tick();
    EXPECT_EQ(shownAtTopEdge(), cv::Vec3b(0, static_cast<uchar>(expectedGreen[cycle]), 0))
        << "cycle " << cycle;
  }
  harness->tick();
  EXPECT_EQ(shownAtTopEdge(), kGrey);
  harness->tick();
  EXPECT_EQ(shownAtTopEdge(), kGrey);
}

TEST_F(FadingDisplayTest, AnEmptyResultClearsTheDrawingAtOnce)
{
  publishBodyOverGrey();
  harness->tick(5);
  ASSERT_NE(shownAtTopEdge(), kGrey);

  ASSERT_TRUE(surroundings->nextPass());
  harness->tick();
  EXPECT_EQ(shownAtTopEdge(), kGrey);
}

TEST_F(FadingDisplayTest, ShowsTheFrameSizedDrawingUnderItsTitle)
{
  publishBodyOverGrey();
  ASSERT_FALSE(surroundings->shown.empty());
  EXPECT_EQ(surroundings->shown.back().title, "Detect result");
  EXPECT_EQ(surroundings->shown.back().image.size(), cv::Size(640, 480));
  EXPECT_EQ(surroundings->shown.back().image.type(), CV_8UC3);
}

TEST_F(FadingDisplayTest, ShowsNothingWhileTheFlagIsClearButStillPollsTheKeyboard)
{
  host();
  activateOn(torso_test::loadFrame("vtest_544.png"));
  harness->tick(2);
  EXPECT_TRUE(surroundings->shown.empty());
  EXPECT_EQ(surroundings->keyPollTimeouts.size(), 2u);
  // Only its own window's keys: an escape meant for another component stays there.
  EXPECT_EQ(surroundings->keyPollWindows.back(), (std::vector<std::string>{"Detect result"}));

  ASSERT_TRUE(harness->configure("show_detected_image", "1"));
  harness->tick();
  EXPECT_EQ(surroundings->shown.size(), 1u);
}

TEST_F(FadingDisplayTest, EscapeEndsTheCycleWithAnErrorAndOtherKeysDoNot)
{
  host();
  ASSERT_EQ(harness->activate(), RTC::RTC_OK);
  surroundings->pressKey('q');
  harness->tick();
  EXPECT_EQ(harness->state(), RTC::ACTIVE_STATE);

  surroundings->pressKey(27);
  harness->tick();
  EXPECT_EQ(harness->state(), RTC::ERROR_STATE);
}
}  // namespace
