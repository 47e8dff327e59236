// The scan view "URG_Data": its picture for given scans and centres, checked
// pixel by pixel without a display, and its window on a real X server.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <thread>

#include "DesktopUser.h"
#include "ScanClusterFixture.h"
#include "ScanView.h"
#include "ScanViewDrawing.h"
#include "platform/WindowService.h"

namespace scan_cluster_test
{
using scan_cluster::currentScanViewPicture;
using scan_cluster::drawScanView;
using scan_cluster::g_objectCentres;
using scan_cluster::kClusterSlots;
using scan_cluster::kViewSteps;
using scan_cluster::ObjectCentre;
using scan_cluster::ScanViewScale;
using scan_cluster::storeObjectCentres;
using scan_cluster::storeRawScan;
using scan_cluster::storeSegmentedScan;

namespace
{
// Blue-green-red, as OpenCV keeps them.
const cv::Vec3b kBlack(0, 0, 0);
// Colours of the view, in blue-green-red order.
const cv::Vec3b kWhite(255, 255, 255);
const cv::Vec3b kGreen(0, 255, 0);
const cv::Vec3b kRed(0, 0, 255);
const cv::Vec3b kBlue(255, 0, 0);
const char* const kTitle = "URG_Data";

struct Pixel
{
  int x;
  int y;
  cv::Vec3b colour;
};

void expectPixels(const cv::Mat& picture, const std::vector<Pixel>& pixels)
{
  // cv::Mat::at takes the row first, so y comes before x.
  for (const Pixel& pixel : pixels)
    EXPECT_EQ(picture.at<cv::Vec3b>(pixel.y, pixel.x), pixel.colour)
        << "at (" << pixel.x << ", " << pixel.y << ")";
}

bool samePicture(const cv::Mat& a, const cv::Mat& b)
{
  // Size and type are compared first because cv::norm needs both to agree; NORM_INF of 0 means
  // every channel of every pixel is equal.
  return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// Where the ray of a reading ends, by the view's geometry.
cv::Point rayEnd(int step, int reading)
{
  // 10 mm a pixel from the scanner at (250, 300). Step 384 points straight up, 128 right and 640
  // left. For example, step 448 at 2000 gives angle 0.3927, x = 250 - 76.5 → 173 and y = 300 -
  // 184.8 → 115.
  const double angle = (2 * step - 768) * 3.141592 / 1024;
  return cv::Point(static_cast<int>(250 - reading * std::sin(angle) / 10),
                   static_cast<int>(300 - reading * std::cos(angle) / 10));
}

// The rightmost pixel of the circle drawn for a centre.
cv::Point circleRight(const ObjectCentre& centre)
{
  // The circle's radius is 5 pixels: the blue ring of a centre at the scanner sits at x = 255.
  return cv::Point(static_cast<int>(250 + centre.x / 10) + 5,
                   static_cast<int>(300 - centre.y / 10));
}

cv::Vec3b pixelAt(const cv::Mat& picture, cv::Point point)
{
  return picture.at<cv::Vec3b>(point);
}

// An object of about 270 mm at 1.5 m straight ahead, before a wall at 2.5 m.
Scan objectScan()
{
  // 1500 on steps 370 to 399 against 2500 on either side, a jump at each edge.
  return Scan(kMaskedScanLength, 2500).set(370, 399, 1500);
}

RTC::RangeData rangeData(const Scan& scan)
{
  RTC::RangeData data{};
  data.ranges.length(static_cast<CORBA::ULong>(scan.readings().size()));
  for (CORBA::ULong i = 0; i < scan.readings().size(); ++i)
    data.ranges[i] = scan.readings()[i];
  return data;
}

class ScanViewDrawingTest : public ::testing::Test
{
protected:
  // Draws straight from the three arrays, without the stored view state.
  cv::Mat draw() { return drawScanView(raw, segmented, centres, ScanViewScale{10.0, 1.0}); }

  // Zero readings draw no ray, and zero centres all sit at the scanner.
  int raw[kViewSteps] = {};
  int segmented[kViewSteps] = {};
  ObjectCentre centres[kClusterSlots] = {};
};

TEST_F(ScanViewDrawingTest, WithoutDataShowsAxesGridAndTheCentresAtTheScanner)
{
  const cv::Mat picture = draw();
  // A 500 by 500 picture with three 8-bit channels.
  ASSERT_EQ(picture.size(), cv::Size(500, 500));
  ASSERT_EQ(picture.type(), CV_8UC3);
  expectPixels(picture, {
                            // The axes, three pixels wide, through the scanner at (250, 300).
                            {248, 10, kBlack},
                            {249, 10, kWhite},
                            {250, 10, kWhite},
                            {251, 10, kWhite},
                            {252, 10, kBlack},
                            {10, 298, kBlack},
                            {10, 299, kWhite},
                            {10, 301, kWhite},
                            {10, 302, kBlack},
                            // The grid, one pixel wide, every 50 pixels from the edges.
                            {0, 123, kWhite},
                            {123, 0, kWhite},
                            {50, 123, kWhite},
                            {51, 123, kBlack},
                            {123, 450, kWhite},
                            {123, 451, kBlack},
                            {499, 123, kBlack},
                            {123, 499, kBlack},
                            // Ten circles at the scanner: blue, white inside.
                            {250, 300, kWhite},
                            {253, 297, kWhite},
                            {255, 300, kBlue},
                            {245, 300, kBlue},
                            {250, 295, kBlue},
                            {250, 305, kBlue},
                            {256, 300, kWhite},
                            {120, 130, kBlack},
                        });
}

struct RayCase
{
  const char* name;
  int step;
  int reading;
  std::vector<Pixel> pixels;
};

class ScanViewRayTest : public ScanViewDrawingTest, public ::testing::WithParamInterface<RayCase>
{
};

TEST_P(ScanViewRayTest, DrawsTheRayOfAReadingToItsTruncatedEnd)
{
  // The reading goes into the raw scan only, so its ray is green.
  raw[GetParam().step] = GetParam().reading;
  expectPixels(draw(), GetParam().pixels);
}

// Step 640 at 1000 ends at y = 299.99997, truncated to row 299 rather than 300; step 128 ends at
// the same row on the right. At step 384, 4000 mm ends 100 pixels above the picture and is drawn
// to row 0, while 4001 draws nothing at all.
INSTANTIATE_TEST_SUITE_P(
    Readings, ScanViewRayTest,
    ::testing::Values(
        // Beyond a ray's end the white axis shows again.
        RayCase{"AheadToItsEnd",
                384,
                1000,
                {{250, 250, kGreen}, {250, 200, kGreen}, {250, 199, kWhite}}},
        RayCase{"LeftEndTruncated", 640, 1000, {{150, 299, kGreen}, {149, 299, kWhite}}},
        RayCase{"RightEndTruncated", 128, 1000, {{349, 299, kGreen}, {350, 299, kWhite}}},
        RayCase{"OffTheAxes", 448, 2000, {{173, 115, kGreen}, {172, 113, kBlack}}},
        RayCase{"LongestCutAtTheTop", 384, 4000, {{250, 0, kGreen}, {250, 100, kGreen}}},
        RayCase{"TooLongNone", 384, 4001, {{250, 100, kWhite}, {250, 250, kWhite}}},
        RayCase{"ZeroNone", 384, 0, {{250, 250, kWhite}}},
        RayCase{"NegativeNone", 384, -500, {{250, 320, kWhite}, {250, 350, kWhite}}}),
    [](const ::testing::TestParamInfo<RayCase>& paramInfo) { return paramInfo.param.name; });

TEST_F(ScanViewDrawingTest, KeptReadingsShowRedOverTheirGreenRays)
{
  raw[448] = 2000;
  raw[640] = 1000;
  segmented[448] = 2000;
  segmented[128] = 1000;
  // Step 128 has only a segmented reading and still shows red; step 640 has only a raw reading and
  // stays green.
  expectPixels(draw(), {{173, 115, kRed}, {150, 299, kGreen}, {349, 299, kRed}});
}

TEST_F(ScanViewDrawingTest, DrawsTheFirstTenCentresOnly)
{
  centres[0] = {1000, 1000};
  // Truncated toward zero: -0.5 pixels is row 0.
  centres[9] = {-1200, 3005};
  // Centre 9 lands at x = 250 - 120 = 130, so its circle's bottom is (130, 5). Centre 10 would
  // circle (370, 170) and reaches (375, 170) but is not drawn.
  centres[10] = {1200, 1300};
  expectPixels(draw(), {
                           {350, 200, kWhite},
                           {355, 200, kBlue},
                           {130, 5, kBlue},
                           {130, 6, kBlack},
                           {375, 170, kBlack},
                           // Those left at zero stay at the scanner.
                           {255, 300, kBlue},
                       });
}

TEST_F(ScanViewDrawingTest, CentresThatAreNoNumberOrFarOffDrawNothing)
{
  const cv::Mat centresAtTheScanner = draw();
  const double inf = std::numeric_limits<double>::infinity();
  // Such a centre draws no circle. The picture stays identical because the other nine zero centres
  // still draw the circle at the scanner.
  for (const ObjectCentre centre : {ObjectCentre{std::nan(""), 0}, ObjectCentre{0, -inf},
                                    ObjectCentre{1e300, 1e300}, ObjectCentre{-1e12, 5}})
  {
    centres[0] = centre;
    EXPECT_TRUE(samePicture(draw(), centresAtTheScanner)) << centre.x << ", " << centre.y;
  }
}

// The view's state lives for the process: each test starts it empty.
class ScanViewStateTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The stored scans and centres live for the process, so each test first stores zeros; empty is
    // the picture for that state.
    const RTC::RangeData none = rangeData(Scan());
    storeRawScan(none);
    storeSegmentedScan(none);
    const ObjectCentre noCentres[kClusterSlots] = {};
    storeObjectCentres(noCentres);
    empty = currentScanViewPicture();
  }

  cv::Mat empty;
};

TEST_F(ScanViewStateTest, KeepsReadingsTruncatedTowardZero)
{
  storeRawScan(rangeData(Scan().set(384, 1000.9)));
  // 1000.9 itself would reach row 199.
  expectPixels(currentScanViewPicture(), {{250, 200, kGreen}, {250, 199, kWhite}});
}

TEST_F(ScanViewStateTest, ReadingsThatAreNoNumberOrOutOfRangeDrawNothing)
{
  const double inf = std::numeric_limits<double>::infinity();
  // Each value replaces the last in both scans, and none of them may draw.
  for (const double reading : {std::nan(""), inf, -inf, 1e300, -1e300})
  {
    storeRawScan(rangeData(Scan().set(300, 500, reading)));
    storeSegmentedScan(rangeData(Scan().set(300, 500, reading)));
    EXPECT_TRUE(samePicture(currentScanViewPicture(), empty)) << reading;
  }
}

TEST_F(ScanViewStateTest, KeepsOnlyTheFirst800Readings)
{
  // Readings at step 800 and beyond are ignored, while one at 799 shows.
  storeRawScan(rangeData(Scan(kViewSteps).set(800, kViewSteps - 1, 1000)));
  EXPECT_TRUE(samePicture(currentScanViewPicture(), empty));

  storeRawScan(rangeData(Scan(kViewSteps).set(799, 1000)));
  EXPECT_FALSE(samePicture(currentScanViewPicture(), empty));
}

TEST_F(ScanViewStateTest, AShortScanKeepsTheReadingsItHas)
{
  storeRawScan(rangeData(Scan(kMaskedScanLength, 1000).set(384, 1000)));
  // A 700-reading scan replaces the full one.
  storeRawScan(rangeData(Scan(700).set(384, 1000)));
  const cv::Mat picture = currentScanViewPicture();
  expectPixels(picture, {{250, 200, kGreen}});
  // Steps 700 to 799 are gone with the longer scan.
  EXPECT_EQ(pixelAt(picture, rayEnd(750, 1000)), kBlack);
}

TEST_F(ScanViewStateTest, DrawsTheStoredCentres)
{
  ObjectCentre centres[kClusterSlots] = {};
  centres[0] = {1000, 1000};
  storeObjectCentres(centres);
  expectPixels(currentScanViewPicture(), {{355, 200, kBlue}});
}

class ScanViewComponentTest : public ScanClusterTest
{
protected:
  void SetUp() override
  {
    ScanClusterTest::SetUp();
    const RTC::RangeData none = rangeData(Scan());
    storeRawScan(none);
    storeSegmentedScan(none);
    const ObjectCentre noCentres[kClusterSlots] = {};
    storeObjectCentres(noCentres);
  }

  // The picture of a cycle fed with objectScan().
  void expectObjectDrawn(const cv::Mat& picture, const Readings& masked)
  {
    // masked[374] is inside the object away from its edges, and masked[300] is on the wall, so
    // their rays show red and green.
    ASSERT_EQ(masked.size(), static_cast<size_t>(kMaskedScanLength));
    // A reading of the object away from its centre's circle.
    ASSERT_NE(masked[374], 0);
    ASSERT_EQ(masked[300], 0);
    EXPECT_EQ(pixelAt(picture, rayEnd(374, 1500)), kRed);
    EXPECT_EQ(pixelAt(picture, rayEnd(300, 2500)), kGreen);
    // The circle of the first centre the component stored.
    EXPECT_EQ(pixelAt(picture, circleRight(g_objectCentres[0])), kBlue);
  }
};

TEST_F(ScanViewComponentTest, EveryProcessedScanIsDrawnWhileShowDetectionResultHolds)
{
  start({{"show_detection_result", "1"}});
  // Readings of the window beyond "max_detectable_distance" are dropped.
  const Readings masked = process(objectScan().set(250, 260, 3500));
  const cv::Mat picture = currentScanViewPicture();
  expectObjectDrawn(picture, masked);
  // Black at the end of a 3500 mm ray shows that not even a green raw ray reaches there.
  EXPECT_EQ(pixelAt(picture, rayEnd(255, 3500)), kBlack);
}

TEST_F(ScanViewComponentTest, TheViewIsFedOnlyWhileShowDetectionResultHolds)
{
  start();
  const cv::Mat unfed = currentScanViewPicture();
  process(objectScan());
  // With show_detection_result 0 the stored state is not touched.
  EXPECT_TRUE(samePicture(currentScanViewPicture(), unfed));

  harness->configure("show_detection_result", "1");
  const Readings masked = process(objectScan());
  const cv::Mat fed = currentScanViewPicture();
  expectObjectDrawn(fed, masked);

  harness->configure("show_detection_result", "0");
  process(Scan(kMaskedScanLength, 1000));
  // After switching back to 0 the view keeps the last fed picture, not the new scan.
  EXPECT_TRUE(samePicture(currentScanViewPicture(), fed));
}

TEST_F(ScanViewComponentTest, AScanTooShortForTheViewLeavesItAsItWas)
{
  start({{"show_detection_result", "1"}});
  const Readings masked = process(objectScan());
  const cv::Mat fed = currentScanViewPicture();
  expectObjectDrawn(fed, masked);

  testing::internal::CaptureStderr();
  // 700 readings are too short for the view; stderr is captured only to keep the message out of
  // the log.
  process(Scan(700, 1000));
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(samePicture(currentScanViewPicture(), fed));
}

// Run by the next test in a process of its own without a display: the
// process's window service takes the display it finds first.
TEST_F(ScanViewComponentTest, WithoutADisplayChild)
{
  if (std::getenv("SCAN_VIEW_WITHOUT_DISPLAY") == nullptr)
    GTEST_SKIP() << "run by WithoutADisplayTheComponentWorksAndSaysSoOnce";
  // The process's own surroundings, so the window service is really asked for a window.
  surroundings = platform::localSurroundings();
  start({{"show_detection_result", "1"}});
  const size_t scans = 3;
  for (size_t i = 0; i < scans; ++i)
  {
    send(objectScan());
    harness->tick();
  }
  ASSERT_EQ(harness->deactivate(), RTC::RTC_OK);
  ASSERT_EQ(harness->activate(), RTC::RTC_OK);
  send(objectScan());
  harness->tick();

  // Every scan, before and after reactivation, is still published.
  EXPECT_EQ(published().size(), scans + 1);
  EXPECT_EQ(harness->state(), RTC::ACTIVE_STATE);
  EXPECT_FALSE(platform::WindowService::instance().isOpen(kTitle));
}

TEST_F(ScanViewComponentTest, WithoutADisplayTheComponentWorksAndSaysSoOnce)
{
  char self[4096] = {};
  // readlink writes no terminator; the zeroed buffer and the size-1 limit leave one.
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  const std::string errors = ::testing::TempDir() + "scan_view_without_display.txt";
  // Re-runs this test binary for the child test alone, with the display variables removed and its
  // stderr sent to a file.
  const int status = std::system(
      (std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ") +
       "SCAN_VIEW_WITHOUT_DISPLAY=1 " + self +
       " --gtest_filter=ScanViewComponentTest.WithoutADisplayChild >/dev/null 2>" + errors)
          .c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  std::ifstream file(errors);
  std::vector<std::string> windowMessages;
  // Only lines about a display or a window count, and there must be one for three scans and a
  // reactivation.
  for (std::string line; std::getline(file, line);)
    if (line.find("display") != std::string::npos || line.find("window") != std::string::npos)
      windowMessages.push_back(line);
  ASSERT_EQ(windowMessages.size(), 1u);
  EXPECT_NE(windowMessages[0].find("no display"), std::string::npos) << windowMessages[0];
}

// On a real X server. Each runs in a process of its own: the window is
// opened once a process.
class ScanViewOnDisplay : public ScanClusterTest
{
protected:
  void SetUp() override
  {
    ScanClusterTest::SetUp();
    if (!testing_support::DesktopUser::present())
      GTEST_SKIP() << "no X display: CTest runs these under a virtual X server";
    surroundings = platform::localSurroundings();
  }

  bool windowShows(const std::string& id, const cv::Mat& expected)
  {
    // Passes only if the picture that waitForPicture returns equals expected, however the wait
    // ended.
    return samePicture(
        user.waitForPicture(id, [&](const cv::Mat& shown) { return samePicture(shown, expected); }),
        expected);
  }
  // Gives the window thread time for many pumps, so that an image handed
  // over by mistake would be on the screen.
  void letWindowsCatchUp() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }

  testing_support::DesktopUser user;
};

TEST_F(ScanViewOnDisplay, OpensAtActivationAndIsRedrawnOnlyWhileShowDetectionResultHolds)
{
  start();
  // The window opens at activation even though show_detection_result is 0.
  const std::string id = user.waitForWindow(kTitle);
  ASSERT_FALSE(id.empty());
  const cv::Mat first = currentScanViewPicture();
  EXPECT_TRUE(windowShows(id, first));

  process(objectScan());
  letWindowsCatchUp();
  // With show_detection_result 0 the window still shows the first picture.
  EXPECT_TRUE(samePicture(user.capture(id), first));

  harness->configure("show_detection_result", "1");
  process(objectScan());
  const cv::Mat fed = currentScanViewPicture();
  EXPECT_FALSE(samePicture(fed, first));
  // Once it is set to 1, the window follows the new picture.
  EXPECT_TRUE(windowShows(id, fed));
}

TEST_F(ScanViewOnDisplay, IsNotOpenedAgainAfterTheUserClosedIt)
{
  start({{"show_detection_result", "1"}});
  const std::string id = user.waitForWindow(kTitle);
  ASSERT_FALSE(id.empty());

  user.destroyWindow(id);
  // The component goes on meanwhile, one masked scan a cycle.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Scans keep flowing for up to 30 s until the service sees the window gone.
  while (platform::WindowService::instance().isOpen(kTitle) &&
         std::chrono::steady_clock::now() < deadline)
    process(objectScan());
  ASSERT_FALSE(platform::WindowService::instance().isOpen(kTitle));

  process(objectScan());
  ASSERT_EQ(harness->deactivate(), RTC::RTC_OK);
  ASSERT_EQ(harness->activate(), RTC::RTC_OK);
  process(objectScan());
  letWindowsCatchUp();
  // Neither further cycles nor a new activation bring the window back.
  EXPECT_EQ(user.windowsTitled(kTitle), 0);
}

TEST_F(ScanViewOnDisplay, OneWindowServesEveryActivationInTheProcess)
{
  start({{"show_detection_result", "1"}});
  const std::string id = user.waitForWindow(kTitle);
  ASSERT_FALSE(id.empty());

  ASSERT_EQ(harness->deactivate(), RTC::RTC_OK);
  ASSERT_EQ(harness->activate(), RTC::RTC_OK);
  process(objectScan());
  // A new component in the same process draws into the same window.
  start({{"show_detection_result", "1"}});
  process(objectScan().set(300, 2000));
  letWindowsCatchUp();

  // Still one window, showing the last scan.
  EXPECT_EQ(user.windowsTitled(kTitle), 1);
  EXPECT_TRUE(windowShows(id, currentScanViewPicture()));
}
}  // namespace
}  // namespace scan_cluster_test
