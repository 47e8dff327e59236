// Malformed and out-of-range input: ignored or made safe, said on standard
// error without flooding it, never a crash and never mixed into good data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "FusionBench.h"
#include "NamedCase.h"

using namespace fusion_test;

namespace
{
// Used to spoil detection corners and scan readings.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// A 100 x 100 face whose left edge passes through row 150 at column 100, the pixel that
// leftEdgeOfFace samples.
const Rect kFace{100, 100, 200, 200};

// Shrinking to 0 or 1 point leaves fewer than the two corners a detection carries.
RTC::PointCloud withPoints(CORBA::ULong count)
{
  RTC::PointCloud cloud = detection(kFace, 100);
  cloud.points.length(count);
  return cloud;
}

// at(row, column) reads row 150, column 100, the middle of kFace's left edge. The tests expect (0,
// 255, 0) there for a fresh face and (0, 205, 0) after it has faded for a cycle.
cv::Vec3b leftEdgeOfFace(const cv::Mat& view)
{
  return view.at<cv::Vec3b>(150, 100);
}

// Restarting the search at at + 1 also counts overlapping matches.
size_t occurrences(const std::string& text, const std::string& part)
{
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// Width, height and byte count are set independently, so tests can make the header and the pixel
// data disagree.
RTC::CameraImage imageOf(int width, int height, size_t bytes)
{
  RTC::CameraImage image{};
  image.width = static_cast<CORBA::UShort>(width);
  image.height = static_cast<CORBA::UShort>(height);
  image.pixels.length(static_cast<CORBA::ULong>(bytes));
  for (CORBA::ULong i = 0; i < image.pixels.length(); ++i)
    image.pixels[i] = 0;  // all skin, in the second byte too
  return image;
}
}  // namespace

using DetectionCase = testing_support::NamedCase<RTC::PointCloud>;

// Each case is a single cloud that the component should drop.
class MalformedDetection : public testing::TestWithParam<DetectionCase>
{
};

// The first cycle shows kFace. Then the malformed message alone must give no console lines and a
// notice naming "Faces" on standard error, while kFace's outline fades from 255 to 205 green.
TEST_P(MalformedDetection, IsIgnoredAsIfNeverSent)
{
  FusionBench bench;
  bench.sendFaces(100, {kFace});
  bench.sendBlackFrame();
  bench.cycle();

  // Alone in a drain it is no batch: the face of the last cycle goes on fading.
  bench.faces.send(GetParam().value);
  bench.sendBlackFrame();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(bench.cycle().empty());
  EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("\"Faces\""));
  EXPECT_EQ(cv::Vec3b(0, 205, 0), leftEdgeOfFace(bench.lastView()));

  // Before a good message of the same second it takes no slot.
  bench.faces.send(GetParam().value);
  bench.sendFaces(100, {{300, 100, 340, 140}});
  // Only the good face of this second is a candidate. The malformed message sent just before it
  // adds no line, and kFace belongs to an earlier cycle.
  EXPECT_EQ((std::vector<std::string>{"<clear>", reportLine(1, 0, 0, 0, 0, 0)}), bench.cycle());
}

// Point 0 is the (x0, y0) corner and point 1 the (x1, y1) corner.
RTC::PointCloud withCorner(int point, double x, double y)
{
  RTC::PointCloud cloud = detection(kFace, 100);
  cloud.points[static_cast<CORBA::ULong>(point)].point.x = x;
  cloud.points[static_cast<CORBA::ULong>(point)].point.y = y;
  return cloud;
}

// Each NamedCase's name becomes the test name through CaseName.
INSTANTIATE_TEST_SUITE_P(FusionBadInput, MalformedDetection,
                         testing::Values(DetectionCase{"NoPoints", withPoints(0)},
                                         DetectionCase{"OnePoint", withPoints(1)},
                                         DetectionCase{"FirstXNaN", withCorner(0, kNaN, 100)},
                                         DetectionCase{"FirstYInfinite", withCorner(0, 100, kInf)},
                                         DetectionCase{"SecondXMinusInfinite",
                                                       withCorner(1, -kInf, 200)},
                                         DetectionCase{"SecondYNaN", withCorner(1, 200, kNaN)}),
                         testing_support::CaseName());

// The two lines are "<clear>" and the one candidate, and the outline is drawn fresh green, so the
// third point neither spoils the face nor adds a candidate.
TEST(FusionBadInput, ADetectionWithMoreThanTwoPointsUsesTheFirstTwo)
{
  FusionBench bench;
  RTC::PointCloud cloud = detection(kFace, 100);
  cloud.points.length(3);
  cloud.points[2] = RTC::PointCloudPoint{};
  bench.faces.send(cloud);
  bench.sendBlackFrame();
  EXPECT_EQ(2u, bench.cycle().size());
  EXPECT_EQ(cv::Vec3b(0, 255, 0), leftEdgeOfFace(bench.lastView()));
}

// Each of the 20 cycles sends a one-point cloud beside a good face of a new second. Across all of
// them the notice text must appear exactly once.
TEST(FusionBadInput, AFaultBesideGoodDetectionsInEveryCycleIsSaidOnce)
{
  FusionBench bench;
  testing::internal::CaptureStderr();
  for (int cycle = 0; cycle < 20; ++cycle)
  {
    bench.faces.send(withPoints(1));
    bench.sendFaces(100 + cycle, {kFace});
    bench.cycle();
  }
  // Later lines, if the cycles outlast the notice interval, only count.
  EXPECT_EQ(1u, occurrences(testing::internal::GetCapturedStderr(), "\"Faces\": detection with"));
}

// The whole picture is skin. The first two faces overlap the picture and count skin (FS=1), while
// the third lies wholly beyond it and finds none. All three are still candidates.
TEST(FusionBadInput, HugeCornersAreCutAtThePictureAndFindNoSkinOutsideIt)
{
  FusionBench bench;
  bench.sendBlackFrame();
  bench.sendSkin(skinMask({cv::Rect(0, 0, 640, 480)}));
  bench.sendScan(Scan().run(380, 388, 2000));
  bench.sendFaces(
      100, {{100, 100, 1e300, 1e300}, {-1e300, 5, 1e12, 1e12}, {1e300, 1e300, 2e300, 2e300}});
  const std::vector<std::string> report = bench.cycle();
  EXPECT_EQ((std::vector<std::string>{"<clear>", reportLine(3, 0, 1, 0, 0, 0),
                                      reportLine(3, 0, 1, 0, 0, 0), reportLine(3, 0, 0, 0, 0, 0)}),
            report);
  // Row 300, column 100 is on the left edge of the first face once its far corner is cut to the
  // picture, so that edge is drawn there.
  EXPECT_EQ(cv::Vec3b(0, 255, 0), bench.lastView().at<cv::Vec3b>(300, 100));
}

// With 390 readings, steps 390 to 799 count as none. The run 380 to 389 still locates the face
// point at the centre (FL=1), standard error names the length, and the ray at step 388 is drawn.
TEST(FusionBadInput, ShortAndEmptyScansCountTheMissingStepsAsNoReading)
{
  FusionBench bench;
  RTC::RangeData shortScan = Scan().run(380, 389, 2000).data();
  shortScan.ranges.length(390);  // the run reaches the last reading
  testing::internal::CaptureStderr();
  bench.segments.send(shortScan);
  bench.sendBlackFrame();
  bench.sendFaces(100, {{320, 240, 320, 240}});
  EXPECT_EQ(reportLine(1, 0, 0, 1, 0, 0), bench.cycle().at(1));
  EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("scan of 390 readings"));
  EXPECT_TRUE(isRed(bench.lastView(), rayEnd(388, 2000)));

  // A scan with no readings at all locates nothing and draws no ray, even straight ahead at step
  // 384.
  RTC::RangeData empty{};
  bench.segments.send(empty);
  bench.sendBlackFrame();
  bench.sendFaces(101, {{320, 240, 320, 240}});
  EXPECT_EQ(reportLine(1, 0, 0, 0, 0, 0), bench.cycle().at(1));
  EXPECT_FALSE(isRed(bench.lastView(), rayEnd(384, 2000)));
}

// The 200 readings past step 799 are 1000 mm. They are ignored, leaving the same run 380 to 388
// and FL=1 as an 800-reading scan.
TEST(FusionBadInput, ALongScanIsReadUpToStep799)
{
  FusionBench bench;
  RTC::RangeData longScan = Scan().run(380, 388, 2000).data();
  longScan.ranges.length(1000);
  for (CORBA::ULong i = 800; i < 1000; ++i)
    longScan.ranges[i] = 1000.0;
  bench.segments.send(longScan);
  bench.sendFaces(100, {{320, 240, 320, 240}});
  EXPECT_EQ(reportLine(1, 0, 0, 1, 0, 0), bench.cycle().at(1));
}

using ReadingCase = testing_support::NamedCase<double>;

class UnusableReading : public testing::TestWithParam<ReadingCase>
{
};

// Spoiling step 383 leaves runs 380 to 382 and 384 to 388. The expected FL=0 shows neither locates
// the face point (320, 240). The ray at 383 is not drawn, but the ray at 384 still is.
TEST_P(UnusableReading, CountsAsNoReadingAndSplitsItsRun)
{
  // Straight ahead, on the first step of the second half, is on neither half.
  FusionBench bench;
  RTC::RangeData scan = Scan().run(380, 388, 2000).data();
  scan.ranges[383] = GetParam().value;
  bench.segments.send(scan);
  bench.sendBlackFrame();
  bench.sendFaces(100, {{320, 240, 320, 240}});
  EXPECT_EQ(reportLine(1, 0, 0, 0, 0, 0), bench.cycle().at(1));
  EXPECT_FALSE(isRed(bench.lastView(), rayEnd(383, 2000)));
  EXPECT_TRUE(isRed(bench.lastView(), rayEnd(384, 2000)));
}

// Neither non-finite nor negative distances count as readings.
INSTANTIATE_TEST_SUITE_P(FusionBadInput, UnusableReading,
                         testing::Values(ReadingCase{"NaN", kNaN}, ReadingCase{"Infinity", kInf},
                                         ReadingCase{"MinusInfinity", -kInf},
                                         ReadingCase{"Negative", -5.0}),
                         testing_support::CaseName());

// The header size and the byte count are separate, so each case can break one of them.
struct ImageCase
{
  const char* name;
  int width;
  int height;
  size_t bytes;
};

class UnusableSkin : public testing::TestWithParam<ImageCase>
{
};

// A valid mask with a 10 x 10 skin square is held and published first. After the unusable mask,
// the published image must still equal that mask byte for byte, where 921600 is 640 x 480 x 3.
// Three more ticks must then publish exactly two images.
TEST_P(UnusableSkin, IsIgnoredAndTheHeldMaskStays)
{
  const ImageCase c = GetParam();
  FusionBench bench;
  const cv::Mat mask = skinMask({cv::Rect(0, 0, 10, 10)});
  bench.sendSkin(mask);
  bench.cycle();
  ASSERT_EQ(1u, bench.detectedImage.take().size());

  bench.skin.send(imageOf(c.width, c.height, c.bytes));
  bench.cycle();
  const std::vector<RTC::CameraImage> images = bench.detectedImage.take();
  ASSERT_EQ(1u, images.size());
  EXPECT_EQ(0, std::memcmp(mask.data, images[0].pixels.get_buffer(), 921600));
  // Not refreshed: the held mask ages out as if nothing had come.
  bench.harness.tick(3);
  EXPECT_EQ(2u, bench.detectedImage.take().size());
}

// Wrong sizes in both directions, plus a correct size with one byte short or no bytes at all.
INSTANTIATE_TEST_SUITE_P(FusionBadInput, UnusableSkin,
                         testing::Values(ImageCase{"ZeroSize", 0, 0, 0},
                                         ImageCase{"ZeroWidth", 0, 480, 0},
                                         ImageCase{"Smaller", 320, 240, 320 * 240 * 3},
                                         ImageCase{"Larger", 800, 600, 800 * 600 * 3},
                                         ImageCase{"TooFewBytes", 640, 480, 921599},
                                         ImageCase{"NoBytes", 640, 480, 0}),
                         testing_support::CaseName());

// The header says 640 x 480, but 5000 bytes too many arrive. The published image is cut to exactly
// one frame's 921600 bytes.
TEST(FusionBadInput, ASkinMaskWithSurplusBytesUsesTheFirstFrameOfThem)
{
  FusionBench bench;
  RTC::CameraImage image = imageOf(640, 480, 921600 + 5000);
  bench.skin.send(image);
  bench.cycle();
  const std::vector<RTC::CameraImage> images = bench.detectedImage.take();
  ASSERT_EQ(1u, images.size());
  EXPECT_EQ(921600u, images[0].pixels.length());
}

class UnusableFrame : public testing::TestWithParam<ImageCase>
{
};

// A white frame is shown first. After the unusable frame, standard error must name "OriginalImage"
// and every byte of the shown picture must still be 255. reshape(1) makes the picture
// single-channel so that countNonZero can read it.
TEST_P(UnusableFrame, LeavesThePictureAsItWas)
{
  const ImageCase c = GetParam();
  FusionBench bench;
  bench.sendFrame(cv::Mat(480, 640, CV_8UC3, cv::Scalar::all(255)));
  bench.cycle();
  testing::internal::CaptureStderr();
  bench.frame.send(imageOf(c.width, c.height, c.bytes));
  bench.cycle();
  EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("\"OriginalImage\""));
  EXPECT_EQ(0, cv::countNonZero(bench.lastView().reshape(1) != 255));
}

// Only sizes that cannot hold a 640 x 480 frame are tested here.
INSTANTIATE_TEST_SUITE_P(FusionBadInput, UnusableFrame,
                         testing::Values(ImageCase{"ZeroWidth", 0, 480, 0},
                                         ImageCase{"Smaller", 320, 240, 320 * 240 * 3},
                                         ImageCase{"TooFewBytes", 640, 480, 921599}),
                         testing_support::CaseName());
