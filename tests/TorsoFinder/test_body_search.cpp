// The search and the mapping of its rectangles back to the frame, without
// the component around them.
#include <cmath>
#include <limits>

#include <opencv2/imgproc.hpp>

#include "BodyOutput.h"
#include "BodySearch.h"
#include "NamedCase.h"
#include "TestFrames.h"

namespace
{
using torso_finder::searchImageSize;

struct SizeCase
{
  const char* name;
  cv::Size frame;
  float downscale;
  cv::Size expected;
};

class SearchImageSize : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P(SearchImageSize, TruncatesTheQuotientOfTheFloatDivisor)
{
  const SizeCase& c = GetParam();
  EXPECT_EQ(searchImageSize(c.frame, c.downscale), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, SearchImageSize,
    ::testing::Values(
        // 480 / 1.2000000476837158 is 399.99998: 399 rows, not 400.
        SizeCase{"CameraFrameByTheDefault", {640, 480}, 1.2f, {533, 399}},
        SizeCase{"LargerFrameByTheDefault", {800, 600}, 1.2f, {666, 499}},
        SizeCase{"CameraFrameByTwo", {640, 480}, 2.0f, {320, 240}},
        // Less than a pixel on either side leaves no image at all.
        SizeCase{"ByTheFrameWidth", {640, 480}, 640.0f, {0, 0}},
        SizeCase{"BeyondTheFrameWidth", {640, 480}, 1000.0f, {0, 0}},
        SizeCase{"ByNaN", {640, 480}, std::numeric_limits<float>::quiet_NaN(), {0, 0}}),
    testing_support::CaseName());

// The search steps on a grey test frame, each into buffers of the test.
class SearchSteps : public ::testing::Test
{
protected:
  // Every test here needs the cascade, so a failed load stops the test before its body runs.
  void SetUp() override { ASSERT_TRUE(cascade.load(UPPERBODY_CASCADE)); }

  static cv::Mat greyFrame(const std::string& file)
  {
    cv::Mat grey;
    cv::cvtColor(torso_test::loadFrame(file), grey, cv::COLOR_BGR2GRAY);
    return grey;
  }
  // The fixture's searchImage is returned by header, so the result shares its data with the buffer
  // as it stands after this call.
  cv::Mat prepared(const cv::Mat& grey, float downscale)
  {
    torso_finder::prepareSearchImage(grey, downscale, searchImage);
    return searchImage;
  }
  // findBodies fills the fixture's bodies vector, and a copy of it is returned.
  std::vector<cv::Rect> found(const cv::Mat& image, const torso_finder::SearchSettings& settings)
  {
    torso_finder::findBodies(cascade, image, settings, bodies);
    return bodies;
  }

  cv::CascadeClassifier cascade;
  cv::Mat searchImage;
  std::vector<cv::Rect> bodies;
};

// At 1.2 the frame becomes 533 x 399 with one channel. After equalisation its values span the full
// range from 0 to 255.
TEST_F(SearchSteps, PrepareShrinksAndEqualisesTheGreyFrame)
{
  const cv::Mat image = prepared(greyFrame("vtest_544.png"), 1.2f);
  ASSERT_EQ(image.size(), cv::Size(533, 399));
  ASSERT_EQ(image.type(), CV_8UC1);
  double darkest, brightest;
  cv::minMaxLoc(image, &darkest, &brightest);
  EXPECT_EQ(darkest, 0.0);
  EXPECT_EQ(brightest, 255.0);
}

// Downscaling the same frame by 1000 empties the buffer that held a search image, and searching
// that empty image finds nothing.
TEST_F(SearchSteps, EmptySearchSizeLeavesNoImageAndFindsNothing)
{
  const cv::Mat grey = greyFrame("vtest_544.png");
  ASSERT_FALSE(found(prepared(grey, 1.2f), {1.2f, 60, 60}).empty());

  EXPECT_TRUE(prepared(grey, 1000.0f).empty());
  EXPECT_TRUE(found(searchImage, {1.2f, 60, 60}).empty());
}

// Raising the last two settings from 60 to 300 turns a search that found bodies into one that
// finds none.
TEST_F(SearchSteps, FindsNothingBelowTheMinimumObjectSize)
{
  const cv::Mat image = prepared(greyFrame("vtest_544.png"), 1.2f);
  ASSERT_FALSE(found(image, {1.2f, 60, 60}).empty());
  EXPECT_TRUE(found(image, {1.2f, 300, 300}).empty());
}

// Corners are x, y and x + width, y + height times 1.2f, which is 1.2000000476837158. So 100
// becomes 120.00000476837158 and 160 becomes 192.00000762939453.
TEST(FillDetectionRectangle, MultipliesTheCornersByTheDownscaleUnrounded)
{
  RTC::PointCloud message{};
  message.points.length(2);
  torso_finder::fillDetectionRectangle(message, cv::Rect(100, 50, 60, 60), 1.2f);
  EXPECT_DOUBLE_EQ(message.points[0].point.x, 120.00000476837158);
  EXPECT_DOUBLE_EQ(message.points[0].point.y, 60.00000238418579);
  EXPECT_DOUBLE_EQ(message.points[1].point.x, 192.00000762939453);
  EXPECT_DOUBLE_EQ(message.points[1].point.y, 132.00000524520874);
}

// The corners truncate to (120, 60) and (192, 132). Midpoints of the four sides must carry green,
// while the centre and a pixel four columns past the right side stay black.
TEST(DrawBodyRectangle, DrawsTheTruncatedFrameCornersInGreenOfTheIntensity)
{
  cv::Mat image(480, 640, CV_8UC3, cv::Scalar(0, 0, 0));
  torso_finder::drawBodyRectangle(image, cv::Rect(100, 50, 60, 60), 1.2f, 29.0 / 30.0);
  // From (120, 60) to (192, 132): the middle of each side carries the colour.
  const cv::Vec3b green(0, 246, 0);
  EXPECT_EQ(image.at<cv::Vec3b>(60, 156), green);
  EXPECT_EQ(image.at<cv::Vec3b>(132, 156), green);
  EXPECT_EQ(image.at<cv::Vec3b>(96, 120), green);
  EXPECT_EQ(image.at<cv::Vec3b>(96, 192), green);
  EXPECT_EQ(image.at<cv::Vec3b>(96, 156), cv::Vec3b(0, 0, 0));
  EXPECT_EQ(image.at<cv::Vec3b>(96, 196), cv::Vec3b(0, 0, 0));
}

class SearchTestFrame : public SearchSteps,
                        public ::testing::WithParamInterface<torso_test::FrameCase>
{
};

// Among each frame's detections, mapped at the default downscale, one must lie within 12 frame
// pixels of the expected body at every corner.
TEST_P(SearchTestFrame, FindsItsBodyNearWhereTheDataSays)
{
  const std::vector<cv::Rect> detected =
      found(prepared(greyFrame(GetParam().file), 1.2f), {1.2f, 60, 60});

  const torso_test::Corners expected = torso_test::frameCorners(GetParam().body);
  EXPECT_TRUE(std::any_of(detected.begin(), detected.end(),
                          [&](const cv::Rect& body) {
                            return torso_test::isNear(torso_test::frameCorners(body), expected);
                          }))
      << detected.size() << " bodies, none near " << GetParam().body;
}

INSTANTIATE_TEST_SUITE_P(TestFrames, SearchTestFrame, torso_test::kTestFrames,
                         torso_test::FrameName());
}  // namespace
