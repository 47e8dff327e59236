// Pairing faces with upper bodies, the skin and scan evidence, acceptance at
// two kinds of evidence, the console report and the HumanReport writes.
#include <gtest/gtest.h>

#include <sys/time.h>

#include "FusionBench.h"
#include "NamedCase.h"

using namespace fusion_test;

namespace
{
// A face centred at (200, 200) and an upper body centred at the given offset from it.
const Rect kFace{180, 180, 220, 220};
// An 80 x 120 body centred at (200 + dx, 200 + dy). For example, bodyOffset(0, 80) is (160,
// 220)-(240, 340), centred at (200, 280).
Rect bodyOffset(double dx, double dy)
{
  return Rect{200 + dx - 40, 200 + dy - 60, 200 + dx + 40, 200 + dy + 60};
}

// Corners are truncated toward zero, and cv::Rect from two points excludes the second, so kFace
// becomes a 40 x 40 pixel rectangle.
cv::Rect pixelsOf(const Rect& rect)
{
  return cv::Rect(cv::Point(static_cast<int>(rect.x0), static_cast<int>(rect.y0)),
                  cv::Point(static_cast<int>(rect.x1), static_cast<int>(rect.y1)));
}

// Wall-clock seconds with microsecond resolution, used to bracket the output stamps.
double wallClock()
{
  timeval now;
  gettimeofday(&now, nullptr);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) * 1e-6;
}

// Converts a stamp to seconds so stamps can be ordered and compared with wallClock.
double seconds(const RTC::Time& tm)
{
  return tm.sec + tm.nsec * 1e-9;
}
}  // namespace

// dx and dy move the body centre from the face centre. paired says whether one joined candidate is
// expected instead of two separate ones.
struct PairingCase
{
  const char* name;
  double dx;
  double dy;
  bool paired;
};

class Pairing : public testing::TestWithParam<PairingCase>
{
};

// A pair is one candidate with FB=1. Without a pair, the face and the body each stand as a
// separate candidate with nothing set.
TEST_P(Pairing, NeedsCentresStrictlyWithinTheWidthAndAboveTheHeightLimit)
{
  const PairingCase c = GetParam();
  FusionBench bench;
  bench.sendFaces(100, {kFace});
  bench.sendBodies(100, {bodyOffset(c.dx, c.dy)});
  const std::vector<std::string> expected =
      c.paired ? std::vector<std::string>{"<clear>", reportLine(1, 1, 0, 0, 0, 0)}
               : std::vector<std::string>{"<clear>", reportLine(2, 0, 0, 0, 0, 0),
                                          reportLine(2, 0, 0, 0, 0, 0)};
  EXPECT_EQ(expected, bench.cycle());
}

// The cases bracket the limits. |dx| 49.5 pairs but 50 does not, dy 99.5 pairs but 100 does not,
// and a body 150 above the face pairs, even when 49 to the side.
INSTANTIATE_TEST_SUITE_P(FusionCandidates, Pairing,
                         testing::Values(PairingCase{"Below", 0, 80, true},
                                         PairingCase{"JustWithinTheWidth", 49.5, 80, true},
                                         PairingCase{"AtTheWidthToTheRight", 50, 80, false},
                                         PairingCase{"AtTheWidthToTheLeft", -50, 80, false},
                                         PairingCase{"JustAboveTheHeightLimit", 0, 99.5, true},
                                         PairingCase{"AtTheHeightLimit", 0, 100, false},
                                         PairingCase{"AboveTheFace", 0, -150, true},
                                         PairingCase{"AboveTheFaceAside", -49, -150, true}),
                         testing_support::CaseName());

// The body centres are (200, 280) and (210, 280), and both fit. The face takes the first, so the
// skinned second body stands alone with BS=1.
TEST(FusionCandidates, AFacePairsWithTheFirstFittingBodyAndTheOtherStandsAlone)
{
  FusionBench bench;
  // Both bodies fit the face centre (200, 200); only the second shows skin.
  const Rect firstBody{195, 270, 205, 290};
  const Rect secondBody{205, 270, 215, 290};
  bench.sendSkin(skinMask({pixelsOf(secondBody)}));
  bench.sendFaces(100, {kFace});
  bench.sendBodies(100, {firstBody, secondBody});
  EXPECT_EQ((std::vector<std::string>{"<clear>", reportLine(2, 1, 0, 0, 0, 0),
                                      reportLine(2, 0, 0, 0, 1, 0)}),
            bench.cycle());
}

// The face centres are (200, 200) and (230, 200). The body pairs with kFace, leaving the skinned
// second face alone with FS=1.
TEST(FusionCandidates, ABodyPairsWithTheFirstFittingFaceAndTheOtherStandsAlone)
{
  FusionBench bench;
  // Both faces fit the body centre (200, 280); only the second shows skin.
  const Rect secondFace{220, 180, 240, 220};
  bench.sendSkin(skinMask({pixelsOf(secondFace)}));
  bench.sendFaces(100, {kFace, secondFace});
  bench.sendBodies(100, {bodyOffset(0, 80)});
  EXPECT_EQ((std::vector<std::string>{"<clear>", reportLine(2, 1, 0, 0, 0, 0),
                                      reportLine(2, 0, 1, 0, 0, 0)}),
            bench.cycle());
}

// The body's centre (50, 200) lies 10 left of and 80 below the face centre (60, 120), so they
// pair. Sent alone in the next cycle, the same body produces no console line at all.
TEST(FusionCandidates, ABodyWithAZeroCornerPairsButNeverStandsAlone)
{
  FusionBench bench;
  bench.sendFaces(100, {{40, 100, 80, 140}});
  bench.sendBodies(100, {{100, 100, 0, 300}});  // centre (50, 200)
  EXPECT_EQ((std::vector<std::string>{"<clear>", reportLine(1, 1, 0, 0, 0, 0)}), bench.cycle());

  bench.sendBodies(101, {{100, 100, 0, 300}});
  EXPECT_TRUE(bench.cycle().empty());
}

// The skin covers skinRows full rows of the face plus extraPixels in the next row. rate is the
// configured threshold, and FS is the expected flag.
struct SkinCase
{
  const char* name;
  int skinRows;      // of the 40 x 40 face, from its top
  int extraPixels;   // skin pixels in the row below those
  const char* rate;  // "FS_para_rate"
  int FS;
};

class SkinShare : public testing::TestWithParam<SkinCase>
{
};

// The rate is overridden through the component's default configuration before activation.
TEST_P(SkinShare, CountsOnlyAboveTheConfiguredRate)
{
  const SkinCase c = GetParam();
  FusionBench bench({std::string("PresenceFusion.conf.default.FS_para_rate:") + c.rate});
  bench.sendSkin(skinMask(
      {cv::Rect(460, 100, 40, c.skinRows), cv::Rect(460, 100 + c.skinRows, c.extraPixels, 1)}));
  bench.sendFaces(100, {{460, 100, 500, 140}});
  EXPECT_EQ(reportLine(1, 0, c.FS, 0, 0, 0), bench.cycle().at(1));
}

// 1600 pixels: 320 of them are a share of exactly 0.2, 800 exactly 0.5.
INSTANTIATE_TEST_SUITE_P(FusionCandidates, SkinShare,
                         testing::Values(SkinCase{"ExactlyTwoTenths", 8, 0, "0.2", 0},
                                         SkinCase{"OnePixelOverTwoTenths", 8, 1, "0.2", 1},
                                         SkinCase{"ExactlyHalf", 20, 0, "0.5", 0},
                                         SkinCase{"OnePixelOverHalf", 20, 1, "0.5", 1}),
                         testing_support::CaseName());

// The first bench counts the face as the truncated 3 x 3 block from (10, 20).
TEST(FusionCandidates, SkinIsCountedFromTheTruncatedCornerAndNeverInRowOrColumnZero)
{
  {
    // Columns 10 to 12 and rows 20 to 22: the three skin pixels of column 10
    // are a third, above 0.33.
    FusionBench bench({"PresenceFusion.conf.default.FS_para_rate:0.33"});
    bench.sendSkin(skinMask({cv::Rect(10, 20, 1, 3)}));
    bench.sendFaces(100, {{10.7, 20.7, 12.2, 22.2}});
    EXPECT_EQ(reportLine(1, 0, 1, 0, 0, 0), bench.cycle().at(1));
  }
  {
    // Row 0 and column 0 are skin, the two pixels that count are not.
    FusionBench bench;
    bench.sendSkin(skinMask({cv::Rect(0, 0, 640, 1), cv::Rect(0, 0, 1, 480)}));
    bench.sendFaces(100, {{0, 0.5, 2, 2.5}});
    EXPECT_EQ(reportLine(1, 0, 0, 0, 0, 0), bench.cycle().at(1));
  }
}

// face and body choose which detections are sent, the skin flags choose where the skin lies, and
// scan sends the straight-ahead run. line is the expected candidate line, and accepted is whether
// it is accepted.
struct AcceptanceCase
{
  const char* name;
  bool face;
  bool body;
  bool faceSkin;
  bool bodySkin;
  bool scan;
  const char* line;
  bool accepted;
};

class Acceptance : public testing::TestWithParam<AcceptanceCase>
{
};

// An accepted report has four lines: clear, the candidate, kAcceptedLine and the position. A
// rejected one has only the first two. Acceptance also writes exactly one TargetPoint and one
// Human.
TEST_P(Acceptance, NeedsTwoKindsOfEvidence)
{
  const AcceptanceCase c = GetParam();
  // The face centre (320, 200) and the body centre (320, 280) lie on the
  // segment straight ahead at 2000 mm.
  const Rect face{300, 180, 340, 220};
  const Rect body{280, 200, 360, 360};
  std::vector<cv::Rect> skin;
  if (c.faceSkin)
    skin.push_back(pixelsOf(face));
  if (c.bodySkin)
    skin.push_back(pixelsOf(body));
  FusionBench bench;
  bench.sendSkin(skinMask(skin));
  if (c.scan)
    bench.sendScan(Scan().run(380, 388, 2000));
  if (c.face)
    bench.sendFaces(100, {face});
  if (c.body)
    bench.sendBodies(100, {body});
  const std::vector<std::string> report = bench.cycle();
  EXPECT_EQ(c.line, report.at(1));
  EXPECT_EQ(c.accepted ? 4u : 2u, report.size());
  EXPECT_EQ(c.accepted ? 1u : 0u, bench.targetPoint.take().size());
  EXPECT_EQ(c.accepted ? 1u : 0u, bench.human.take().size());
}

// With skin on the face only, the body's share is 800 / 12800 pixels.
INSTANTIATE_TEST_SUITE_P(
    FusionCandidates, Acceptance,
    testing::Values(AcceptanceCase{"FaceSkinAndScan", true, false, true, false, true,
                                   "human[1]:FB=0,FS=1,FL=1,BS=0,BL=0", true},
                    AcceptanceCase{"FaceSkinOnly", true, false, true, false, false,
                                   "human[1]:FB=0,FS=1,FL=0,BS=0,BL=0", false},
                    AcceptanceCase{"FaceScanOnly", true, false, false, false, true,
                                   "human[1]:FB=0,FS=0,FL=1,BS=0,BL=0", false},
                    AcceptanceCase{"BodySkinAndScan", false, true, false, true, true,
                                   "human[1]:FB=0,FS=0,FL=0,BS=1,BL=1", true},
                    AcceptanceCase{"BodySkinOnly", false, true, false, true, false,
                                   "human[1]:FB=0,FS=0,FL=0,BS=1,BL=0", false},
                    AcceptanceCase{"PairOnly", true, true, false, false, false,
                                   "human[1]:FB=1,FS=0,FL=0,BS=0,BL=0", false},
                    AcceptanceCase{"PairAndFaceSkin", true, true, true, false, false,
                                   "human[1]:FB=1,FS=1,FL=0,BS=0,BL=0", true},
                    AcceptanceCase{"PairAndScan", true, true, false, false, true,
                                   "human[1]:FB=1,FS=0,FL=1,BS=0,BL=1", true}),
    testing_support::CaseName());

// A body alone, accepted on skin and scan, still writes a TargetPoint, and its x and y are both 0.
TEST(FusionCandidates, ABodyAloneSendsTheTargetPointZero)
{
  FusionBench bench;
  bench.sendSkin(skinMask({cv::Rect(0, 0, 640, 480)}));
  bench.sendScan(Scan().run(380, 388, 2000));
  bench.sendBodies(100, {{280, 200, 360, 360}});
  bench.cycle();
  const std::vector<RTC::TimedPoint2D> points = bench.targetPoint.take();
  ASSERT_EQ(1u, points.size());
  EXPECT_EQ(0.0, points[0].data.x);
  EXPECT_EQ(0.0, points[0].data.y);
}

// The pair plus face skin is accepted without any scan, so both the console position and the Human
// pose are all zeros.
TEST(FusionCandidates, AcceptedWithoutScanTheHumanIsAtZero)
{
  FusionBench bench;
  bench.sendSkin(skinMask({pixelsOf(kFace)}));
  bench.sendFaces(100, {kFace});
  bench.sendBodies(100, {bodyOffset(0, 80)});
  EXPECT_EQ("x=0,y=0,z=0", bench.cycle().at(3));
  const std::vector<RTC::TimedPose3D> humans = bench.human.take();
  ASSERT_EQ(1u, humans.size());
  EXPECT_EQ(0.0, humans[0].data.position.x);
  EXPECT_EQ(0.0, humans[0].data.position.y);
  EXPECT_EQ(0.0, humans[0].data.position.z);
}

// The x and y match the worked example, located through the face's scan reading, but z is 850
// rather than the 1313 given for the body there.
TEST(FusionCandidates, AFaceLocatedWhenItsBodyIsNotKeepsTheFacePosition)
{
  FusionBench bench;
  // Body centre (480, 400): 1500 mm away it would be 512 mm high, too low.
  bench.sendScan(Scan().run(300, 320, 1500));
  bench.sendFaces(100, {{460, 300, 500, 340}});
  bench.sendBodies(100, {{440, 330, 520, 470}});
  const std::vector<std::string> report = bench.cycle();
  EXPECT_EQ(reportLine(1, 1, 0, 1, 0, 0), report.at(1));
  EXPECT_EQ("x=657.924,y=1348.01,z=850", report.at(3));
}

// The faces fill slots in the order sent, so "right" is reported and written first. Each
// TargetPoint is its face's centre, (480, 120) and (320, 240). "x=-0" is a negative zero as
// printed.
TEST(FusionCandidates, TwoAcceptedCandidatesAreReportedAndWrittenInSlotOrder)
{
  FusionBench bench;
  // Two faces of skin, on the segments at steps 300 to 320 and 380 to 388.
  const Rect right{460, 100, 500, 140};
  const Rect ahead{300, 220, 340, 260};
  bench.sendSkin(skinMask({pixelsOf(right), pixelsOf(ahead)}));
  bench.sendScan(Scan().run(300, 320, 1500).run(380, 388, 2000));
  bench.sendFaces(100, {right, ahead});
  const double before = wallClock();
  const std::vector<std::string> report = bench.cycle();
  const double after = wallClock();
  EXPECT_EQ((std::vector<std::string>{"<clear>", reportLine(2, 0, 1, 1, 0, 0), kAcceptedLine,
                                      "x=657.924,y=1348.01,z=1632", reportLine(2, 0, 1, 1, 0, 0),
                                      kAcceptedLine, "x=-0,y=2000,z=1160"}),
            report);
  const std::vector<RTC::TimedPoint2D> points = bench.targetPoint.take();
  const std::vector<RTC::TimedPose3D> humans = bench.human.take();
  ASSERT_EQ(2u, points.size());
  ASSERT_EQ(2u, humans.size());
  EXPECT_EQ(cv::Point2d(480, 120), cv::Point2d(points[0].data.x, points[0].data.y));
  EXPECT_EQ(cv::Point2d(320, 240), cv::Point2d(points[1].data.x, points[1].data.y));
  EXPECT_EQ(1632.0, humans[0].data.position.z);
  EXPECT_EQ(2000.0, humans[1].data.position.y);
  // Stamped from the wall clock, "TargetPoint" before "Human", pair after pair.
  const std::vector<double> stamps{seconds(points[0].tm), seconds(humans[0].tm),
                                   seconds(points[1].tm), seconds(humans[1].tm)};
  // All four stamps must rise in write order and fall between the wall-clock readings taken around
  // the cycle, with a microsecond of slack at each end.
  EXPECT_TRUE(std::is_sorted(stamps.begin(), stamps.end()));
  EXPECT_LE(before - 1e-6, stamps.front());
  EXPECT_GE(after + 1e-6, stamps.back());
  // The nanoseconds are whole microseconds.
  for (const RTC::TimedPoint2D& point : points)
    EXPECT_EQ(0u, point.tm.nsec % 1000);
}

// The two faces and the unpaired body give three candidates, and every line after "<clear>" says
// human[3].
TEST(FusionCandidates, EveryLineCarriesTheNumberOfCandidates)
{
  FusionBench bench;
  bench.sendFaces(100, {{40, 50, 80, 90}, {140, 50, 180, 90}});
  bench.sendBodies(100, {{400, 100, 500, 300}});
  const std::vector<std::string> report = bench.cycle();
  EXPECT_EQ((std::vector<std::string>(3, reportLine(3, 0, 0, 0, 0, 0))),
            std::vector<std::string>(report.begin() + 1, report.end()));
}

// No body lies within the pairing height of any face. The five faces fill the table first, so the
// five all-skin bodies get no line, and no line shows BS=1.
TEST(FusionCandidates, TheTableTakesFiveAndLeavesTheRest)
{
  FusionBench bench;
  std::vector<Rect> faces;
  std::vector<Rect> bodies;
  for (int i = 0; i < 5; ++i)
  {
    faces.push_back({40.0 + 100 * i, 20, 80.0 + 100 * i, 60});
    bodies.push_back({40.0 + 100 * i, 300, 120.0 + 100 * i, 460});  // far below: no pairs
  }
  bench.sendSkin(skinMask({cv::Rect(0, 300, 640, 180)}));  // bodies all skin
  bench.sendFaces(100, faces);
  bench.sendBodies(100, bodies);
  EXPECT_EQ((std::vector<std::string>{"<clear>", reportLine(5, 0, 0, 0, 0, 0),
                                      reportLine(5, 0, 0, 0, 0, 0), reportLine(5, 0, 0, 0, 0, 0),
                                      reportLine(5, 0, 0, 0, 0, 0), reportLine(5, 0, 0, 0, 0, 0)}),
            bench.cycle());
  // The bodies left over are not candidates of a later cycle either.
  EXPECT_TRUE(bench.cycle().empty());

  // Three faces leave two slots. The first two bodies take them, and their lines are the last two,
  // with BS=1.
  bench.sendFaces(101, {faces[0], faces[1], faces[2]});
  bench.sendBodies(101, bodies);
  const std::vector<std::string> report = bench.cycle();
  ASSERT_EQ(6u, report.size());
  EXPECT_EQ(reportLine(5, 0, 0, 0, 0, 0), report[3]);
  EXPECT_EQ(reportLine(5, 0, 0, 0, 1, 0), report[4]);
  EXPECT_EQ(reportLine(5, 0, 0, 0, 1, 0), report[5]);
}

// Only a skin mask arrives. The cycle prints and writes no candidates, yet it still publishes one
// image, records one shown window and makes one pause.
TEST(FusionCandidates, ACycleWithoutDetectionsReportsNothingButStillShows)
{
  FusionBench bench;
  bench.sendSkin(skinMask({}));
  EXPECT_TRUE(bench.cycle().empty());
  EXPECT_TRUE(bench.targetPoint.take().empty());
  EXPECT_TRUE(bench.human.take().empty());
  EXPECT_EQ(1u, bench.detectedImage.take().size());
  EXPECT_EQ(1u, bench.surroundings->shown.size());
  EXPECT_EQ(1, bench.surroundings->pauses());
}
