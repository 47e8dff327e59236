// The picture shown in "original_image", checked on the image itself, and
// the skin image published on "DetectedImage".
#include <gtest/gtest.h>

#include <cstring>

#include <opencv2/imgproc.hpp>

#include "FusionBench.h"

using namespace fusion_test;

namespace
{
// The left edges lie on columns 100 and 300, where leftEdge samples the colour of each outline.
const Rect kFace{100, 100, 200, 200};
const Rect kBody{300, 150, 450, 400};

// The colour at the middle of a rectangle's left edge.
cv::Vec3b leftEdge(const cv::Mat& view, const Rect& rect)
{
  // The coordinates are truncated to int, and cv::Mat::at takes the row first, so y comes before
  // x.
  return view.at<cv::Vec3b>(static_cast<int>((rect.y0 + rect.y1) / 2), static_cast<int>(rect.x0));
}

cv::Mat black()
{
  // A 640x480 black BGR image, the size the shown picture is expected to have.
  return cv::Mat(480, 640, CV_8UC3, cv::Scalar::all(0));
}
}  // namespace

TEST(FusionDisplay, RaysRunFromBelowThePictureToEachReading)
{
  FusionBench bench;
  bench.sendBlackFrame();
  bench.sendScan(Scan().run(380, 388, 1000));
  bench.cycle();
  const cv::Mat& view = bench.lastView();
  // Straight ahead the ray is the column 320 from (320, 760), below the
  // picture, up to the reading at (320, 327).
  EXPECT_EQ(cv::Point(320, 327), rayEnd(384, 1000));
  // The ray for step 384 is expected to run from row 479, the bottom edge, up to its reading at
  // row 327 and to stop there; row 326 must stay unlit.
  EXPECT_TRUE(isRed(view, cv::Point(320, 327)));
  EXPECT_TRUE(isRed(view, cv::Point(320, 479)));
  EXPECT_FALSE(isRed(view, cv::Point(320, 326)));
}

TEST(FusionDisplay, ASegmentIsDrawnUpToTheStepBeforeItsLast)
{
  FusionBench bench;
  bench.sendBlackFrame();
  bench.sendScan(Scan().run(300, 302, 1000).run(450, 450, 1000));
  bench.cycle();
  const cv::Mat& view = bench.lastView();
  // The run from 300 to 302 lights steps 300 and 301 but not 302, and the single-step run at 450
  // draws nothing at all.
  EXPECT_TRUE(isRed(view, rayEnd(300, 1000)));
  EXPECT_TRUE(isRed(view, rayEnd(301, 1000)));
  EXPECT_FALSE(isRed(view, rayEnd(302, 1000)));
  EXPECT_FALSE(isRed(view, rayEnd(450, 1000)));
}

TEST(FusionDisplay, OnlyStepsFrom214To554AreDrawn)
{
  FusionBench bench;
  bench.sendBlackFrame();
  // The first run starts before the drawn steps and so never switches the pen on.
  bench.sendScan(Scan().run(200, 230, 1000).run(540, 600, 1000));
  bench.cycle();

  // The expected image is rebuilt with the same line calls for steps 540 to 554 only, so any extra
  // or missing pixel makes the count nonzero.
  cv::Mat expected = black();
  for (int step = 540; step <= 554; ++step)
    cv::line(expected, cv::Point(320, 760), rayEnd(step, 1000), cv::Scalar(0, 0, 255), 1,
             cv::LINE_8);
  EXPECT_EQ(0, cv::countNonZero(bench.lastView().reshape(1) != expected.reshape(1)));
  // Step 555 would have shown.
  cv::Mat withNext = expected.clone();
  // Shows that the ray for step 555 would change pixels, so the comparison above really excludes
  // it.
  cv::line(withNext, cv::Point(320, 760), rayEnd(555, 1000), cv::Scalar(0, 0, 255), 1, cv::LINE_8);
  EXPECT_NE(0, cv::countNonZero(withNext.reshape(1) != expected.reshape(1)));
}

TEST(FusionDisplay, ASegmentInSlotThirtyIsNotDrawn)
{
  Scan scan;
  // Thirty short runs fill slots 0 to 29 with steps below 90, outside the drawn range, which
  // pushes the run at 380 into slot 30, so the picture stays black.
  for (int run = 0; run < 30; ++run)
    scan.run(3 * run, 3 * run + 1, 500);
  scan.run(380, 388, 1000);
  FusionBench bench;
  bench.sendBlackFrame();
  bench.sendScan(scan);
  bench.cycle();
  EXPECT_EQ(0, cv::countNonZero(bench.lastView().reshape(1)));
}

TEST(FusionDisplay, RectanglesFadeOverFourCyclesAndAreGoneInTheFifth)
{
  FusionBench bench;
  bench.sendFaces(100, {kFace});
  bench.sendBodies(100, {kBody});
  std::vector<cv::Vec3b> faces;
  std::vector<cv::Vec3b> bodies;
  // The detections are sent only once and each cycle gets a fresh black frame, so the outline
  // channel drops by 50 each cycle: 255, 205, 155, 105, 55, and 0 in the sixth.
  for (int cycle = 0; cycle < 6; ++cycle)
  {
    bench.sendBlackFrame();
    bench.cycle();
    faces.push_back(leftEdge(bench.lastView(), kFace));
    bodies.push_back(leftEdge(bench.lastView(), kBody));
  }
  EXPECT_EQ((std::vector<cv::Vec3b>{
                {0, 255, 0}, {0, 205, 0}, {0, 155, 0}, {0, 105, 0}, {0, 55, 0}, {0, 0, 0}}),
            faces);
  EXPECT_EQ((std::vector<cv::Vec3b>{
                {0, 0, 255}, {0, 0, 205}, {0, 0, 155}, {0, 0, 105}, {0, 0, 55}, {0, 0, 0}}),
            bodies);
}

TEST(FusionDisplay, RectanglesAreAntiAliasedAndThreePixelsThick)
{
  FusionBench bench;
  bench.sendBlackFrame();
  bench.sendFaces(100, {{100.9, 100.9, 200.9, 200.9}});  // corners cut to whole pixels
  bench.sendBodies(100, {kBody});
  bench.cycle();
  cv::Mat expected = black();
  cv::rectangle(expected, cv::Point(100, 100), cv::Point(200, 200), cv::Scalar(0, 255, 0), 3,
                cv::LINE_AA);
  cv::rectangle(expected, cv::Point(300, 150), cv::Point(450, 400), cv::Scalar(0, 0, 255), 3,
                cv::LINE_AA);
  // Comparing every byte also fixes the corner truncation, the 3-pixel thickness and LINE_AA.
  EXPECT_EQ(0, cv::countNonZero(bench.lastView().reshape(1) != expected.reshape(1)));
}

TEST(FusionDisplay, BodiesShowOnlyInCyclesOfTheirOwnBatchOrOfNoBatch)
{
  FusionBench bench;
  bench.sendBlackFrame();
  bench.sendFaces(100, {kFace});
  bench.sendBodies(100, {kBody});
  bench.cycle();
  EXPECT_EQ(cv::Vec3b(0, 255, 0), leftEdge(bench.lastView(), kFace));
  EXPECT_EQ(cv::Vec3b(0, 0, 255), leftEdge(bench.lastView(), kBody));

  // A face batch alone: the body batch of one cycle ago is not shown.
  bench.sendBlackFrame();
  // The face of batch 101 is drawn at full green while body batch 100 from the cycle before is not
  // drawn.
  bench.sendFaces(101, {kFace});
  bench.cycle();
  EXPECT_EQ(cv::Vec3b(0, 255, 0), leftEdge(bench.lastView(), kFace));
  EXPECT_EQ(kBlack, leftEdge(bench.lastView(), kBody));
}

TEST(FusionDisplay, ARectangleWhoseTopLeftHasAZeroCoordinateIsNotDrawn)
{
  // Each rectangle has a zero coordinate at its top-left; it still counts in the report, yet
  // nothing is drawn.
  for (const Rect& face : {Rect{0, 50, 100, 150}, Rect{50, 0, 150, 100}})
  {
    FusionBench bench;
    bench.sendBlackFrame();
    bench.sendFaces(100, {face});
    EXPECT_EQ(2u, bench.cycle().size());  // it is a face candidate all the same
    EXPECT_EQ(0, cv::countNonZero(bench.lastView().reshape(1)));
  }
}

TEST(FusionDisplay, SkinTintsFrameAndRaysButNotTheRectangles)
{
  FusionBench bench;
  bench.sendFrame(cv::Mat(480, 640, CV_8UC3, cv::Scalar::all(255)));
  // Skin over the lower middle, where the straight-ahead ray runs, and over the face.
  bench.sendSkin(skinMask({cv::Rect(300, 400, 40, 80), cv::Rect(90, 90, 120, 120)}));
  bench.sendScan(Scan().run(380, 388, 1000));
  bench.sendFaces(100, {kFace});
  bench.cycle();
  const cv::Mat& view = bench.lastView();
  // On a white frame, pixels under skin become kSkinPixel, and where the ray crosses skin the
  // pixel becomes (0, 0, 205), while the ray above the skin stays pure red.
  EXPECT_EQ(kWhite, view.at<cv::Vec3b>(300, 600));
  EXPECT_EQ(kSkinPixel, view.at<cv::Vec3b>(470, 310));
  EXPECT_EQ(cv::Vec3b(0, 0, 205), view.at<cv::Vec3b>(470, 320));  // red AND skin
  EXPECT_EQ(kRed, view.at<cv::Vec3b>(350, 320));                  // red above the skin
  // The face outline is drawn over the skin at full green, while its inside still shows the skin
  // tint.
  EXPECT_EQ(cv::Vec3b(0, 255, 0), leftEdge(view, kFace));
  EXPECT_EQ(kSkinPixel, view.at<cv::Vec3b>(150, 150));
}

TEST(FusionDisplay, MarksPileUpUntilTheNextFrame)
{
  FusionBench bench;
  bench.sendBlackFrame();
  bench.sendScan(Scan().run(380, 388, 1000));
  bench.cycle();
  bench.sendScan(Scan());
  bench.cycle();
  // Without a new frame, the second cycle draws onto the first cycle's picture, so the earlier ray
  // remains; a new black frame clears every mark.
  EXPECT_TRUE(isRed(bench.lastView(), rayEnd(384, 1000)));
  bench.sendBlackFrame();
  bench.cycle();
  EXPECT_EQ(0, cv::countNonZero(bench.lastView().reshape(1)));
}

TEST(FusionDisplay, BeforeAnyFrameThePictureIsBlack)
{
  FusionBench bench;
  // Even before any frame arrives, a black 640x480 picture is shown in original_image.
  bench.cycle();
  EXPECT_EQ(std::vector<std::string>{"original_image"}, bench.shownTitles());
  EXPECT_EQ(cv::Size(640, 480), bench.lastView().size());
  EXPECT_EQ(0, cv::countNonZero(bench.lastView().reshape(1)));
}

TEST(FusionDisplay, DetectedImageCarriesTheHeldSkinMaskInEveryCycle)
{
  FusionBench bench;
  const cv::Mat mask = skinMask({cv::Rect(10, 20, 30, 40)});
  bench.sendSkin(mask);
  bench.sendFrame(black());
  bench.cycle();
  bench.cycle();
  const std::vector<RTC::CameraImage> images = bench.detectedImage.take();
  ASSERT_EQ(2u, images.size());
  for (const RTC::CameraImage& image : images)
  {
    EXPECT_EQ(640, image.width);
    EXPECT_EQ(480, image.height);
    // 921600 is 640 × 480 × 3 bytes, and both cycles must carry the same mask, which was sent only
    // once.
    ASSERT_EQ(921600u, image.pixels.length());
    EXPECT_EQ(0, std::memcmp(mask.data, image.pixels.get_buffer(), 921600));
  }
}
