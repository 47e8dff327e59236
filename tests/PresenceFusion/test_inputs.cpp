// The newest-frame rule of the detection ports, the freshness of the
// inputs and the segment tables of a masked scan, seen through the
// component's outputs: the console report, the picture and "DetectedImage".
#include <gtest/gtest.h>

#include "FusionBench.h"

using namespace fusion_test;

namespace
{
// Faces a little apart along the top of the picture.
Rect faceAt(int index)
{
  const double x = 40.0 + 100.0 * index;
  return Rect{x, 50, x + 40, 90};
}

// The green level of a face rectangle's left edge, 0 when none is drawn.
int greenOfFace(const cv::Mat& view, const Rect& face)
{
  const cv::Vec3b pixel =
      view.at<cv::Vec3b>(static_cast<int>((face.y0 + face.y1) / 2), static_cast<int>(face.x0));
  return pixel[0] == 0 && pixel[2] == 0 ? pixel[1] : -1;
}

std::vector<std::string> faceCandidates(int count, int lines)
{
  std::vector<std::string> report{"<clear>"};
  for (int i = 0; i < lines; ++i)
    report.push_back(reportLine(count, 0, 0, 0, 0, 0));
  return report;
}
}  // namespace

TEST(FusionInputs, OnlyTheLastRunOfOneSecondIsKept)
{
  FusionBench bench;
  bench.sendBlackFrame();
  bench.sendFaces(100, {faceAt(0), faceAt(1)});
  bench.sendFaces(101, {faceAt(2)});
  EXPECT_EQ(faceCandidates(1, 1), bench.cycle());
  EXPECT_EQ(0, greenOfFace(bench.lastView(), faceAt(0)));
  EXPECT_EQ(0, greenOfFace(bench.lastView(), faceAt(1)));
  EXPECT_EQ(255, greenOfFace(bench.lastView(), faceAt(2)));
}

TEST(FusionInputs, MessagesOfOneSecondFormOneFrameWhateverTheirNanoseconds)
{
  FusionBench bench;
  bench.sendFaces(100, {faceAt(0), faceAt(1)});
  RTC::PointCloud later = detection(faceAt(2), 100);
  later.tm.nsec = 999999000;
  bench.faces.send(later);
  bench.sendFaces(100, {faceAt(3)});
  EXPECT_EQ(faceCandidates(4, 4), bench.cycle());
}

TEST(FusionInputs, AnEmptyDetectionKeepsItsSlotEmptyButCounts)
{
  FusionBench bench;
  bench.sendBlackFrame();
  bench.sendFaces(100, {faceAt(0), {0, 0, 30, 30}, faceAt(2)});
  EXPECT_EQ(faceCandidates(3, 3), bench.cycle());
  EXPECT_EQ(255, greenOfFace(bench.lastView(), faceAt(0)));
  EXPECT_EQ(255, greenOfFace(bench.lastView(), faceAt(2)));
}

TEST(FusionInputs, AFrameOfOnlyAnEmptyDetectionCountsNothingYetIsFresh)
{
  FusionBench bench;
  bench.sendBlackFrame();
  bench.sendFaces(100, {faceAt(0)});
  bench.cycle();
  bench.sendBlackFrame();
  bench.sendFaces(101, {{0, 0, 30, 30}});
  EXPECT_TRUE(bench.cycle().empty());
  // The fresh, empty frame replaced what the display remembered of faceAt(0).
  EXPECT_EQ(0, greenOfFace(bench.lastView(), faceAt(0)));
  bench.sendBlackFrame();
  bench.cycle();
  EXPECT_EQ(0, greenOfFace(bench.lastView(), faceAt(0)));
}

TEST(FusionInputs, SevenMessagesOfOneFrameKeepTheFirstFive)
{
  FusionBench bench;
  bench.sendBlackFrame();
  bench.sendFaces(100,
                  {faceAt(0), faceAt(1), faceAt(2), faceAt(3), faceAt(4), faceAt(5), faceAt(6)});
  EXPECT_EQ(faceCandidates(5, 5), bench.cycle());
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(i < 5 ? 255 : 0, greenOfFace(bench.lastView(), faceAt(i))) << "face " << i;
}

TEST(FusionInputs, TheFirstMessageOfADrainStartsAFrameEvenAtSecondZero)
{
  FusionBench bench;
  bench.sendFaces(100, {faceAt(0)});
  bench.cycle();
  bench.sendFaces(0, {faceAt(1)});
  EXPECT_EQ(faceCandidates(1, 1), bench.cycle());
}

TEST(FusionInputs, APortWithoutNewDetectionsCountsNone)
{
  FusionBench bench;
  // An upper body with a corner at x = 0 becomes no candidate and stays in its slot.
  bench.sendBodies(100, {{100, 100, 0, 300}});
  EXPECT_TRUE(bench.cycle().empty());
  // It would pair with this face, but "Torsos" has nothing new in this cycle.
  bench.sendFaces(101, {{40, 100, 80, 140}});
  EXPECT_EQ(faceCandidates(1, 1), bench.cycle());
}

TEST(FusionInputs, SkinIsHeldFromItsArrivalUntilTheFourthCycleAfter)
{
  FusionBench bench;
  const cv::Mat white(480, 640, CV_8UC3, cv::Scalar::all(255));
  const cv::Mat mask = skinMask({cv::Rect(100, 100, 10, 10)});
  const cv::Point skinPixel(105, 105);
  bench.sendSkin(mask);
  std::vector<size_t> published;
  std::vector<bool> tinted;
  for (int cycle = 0; cycle < 6; ++cycle)
  {
    bench.sendFrame(white);
    bench.cycle();
    published.push_back(bench.detectedImage.take().size());
    tinted.push_back(bench.lastView().at<cv::Vec3b>(skinPixel) == kSkinPixel);
  }
  // The picture is tinted as long as the mask is held when it is drawn; the
  // mask is dropped at the end of the fourth cycle after its arrival.
  EXPECT_EQ((std::vector<size_t>{1, 1, 1, 1, 0, 0}), published);
  EXPECT_EQ((std::vector<bool>{true, true, true, true, true, false}), tinted);

  bench.sendSkin(mask);
  bench.sendFrame(white);
  bench.cycle();
  EXPECT_EQ(1u, bench.detectedImage.take().size());
}

TEST(FusionInputs, NoSkinIsHeldBeforeTheFirstSkinImage)
{
  FusionBench bench;
  const cv::Mat white(480, 640, CV_8UC3, cv::Scalar::all(255));
  bench.sendFrame(white);
  bench.sendFaces(100, {{100, 100, 140, 140}});
  EXPECT_EQ(faceCandidates(1, 1), bench.cycle());
  EXPECT_TRUE(bench.detectedImage.take().empty());
  EXPECT_EQ(kWhite, bench.lastView().at<cv::Vec3b>(300, 300));
}

TEST(FusionInputs, SegmentTablesHoldTheRunsOfTheNewestScan)
{
  FusionBench bench;
  bench.sendBlackFrame();
  bench.sendScan(Scan().run(300, 302, 1000).run(380, 388, 2000).run(500, 501, 1500));
  bench.cycle();
  const cv::Mat& view = bench.lastView();
  for (int step : {300, 301, 380, 384, 387, 500})
    EXPECT_TRUE(isRed(view, rayEnd(step, step < 350   ? 1000
                                         : step < 450 ? 2000
                                                      : 1500)))
        << "step " << step;
  for (int step : {299, 302, 379, 388, 499, 501})
    EXPECT_FALSE(isRed(view, rayEnd(step, step < 350   ? 1000
                                          : step < 450 ? 2000
                                                       : 1500)))
        << "step " << step;

  // A scan of zeros replaces the tables: nothing is drawn on the next frame.
  bench.sendBlackFrame();
  bench.sendScan(Scan());
  bench.cycle();
  EXPECT_EQ(0, cv::countNonZero(bench.lastView().reshape(1)));
}

TEST(FusionInputs, WithoutANewScanTheTablesStay)
{
  FusionBench bench;
  bench.sendScan(Scan().run(380, 388, 2000));
  bench.cycle();
  bench.sendBlackFrame();
  bench.cycle();
  EXPECT_TRUE(isRed(bench.lastView(), rayEnd(384, 2000)));
}
