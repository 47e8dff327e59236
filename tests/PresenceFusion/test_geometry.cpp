// Placing face centres on the scan segments: the strict angular span, the
// height and distance limits, the slot order; expected positions computed by
// hand from the camera and scanner geometry.
#include <gtest/gtest.h>

#include <cmath>

#include "FusionBench.h"
#include "NamedCase.h"

using namespace fusion_test;

namespace
{
const double kPi = 3.141592653589793;

// The horizontal angle of an image column, positive to the left.
double angleOfColumn(double column)
{
  return -((column - 320.0) / 640.0) * 1.9198621771937625;
}

// The angle under which the camera, 60 mm behind the sensor, sees a reading.
double seenAngle(int step, double reading)
{
  const double t = (step - 384) / 1024.0 * 2.0 * kPi;
  return std::atan2(reading * std::sin(t), 60.0 + reading * std::cos(t));
}

// The column nearest to 320 - angle / fov * 640 whose angle is exactly angle.
double columnOfExactly(double angle)
{
  double column = 320.0 - angle / 1.9198621771937625 * 640.0;
  for (int i = 0; i < 64 && angleOfColumn(column) != angle; ++i)
    column = std::nextafter(column, angleOfColumn(column) < angle ? -1e9 : 1e9);
  return column;
}

// The first column from start, walking by the smallest steps, whose angle
// lies strictly on the given side of angle.
double columnJustPast(double start, double angle, bool leftward)
{
  double column = start;
  while (leftward ? !(angleOfColumn(column) > angle) : !(angleOfColumn(column) < angle))
    column = std::nextafter(column, leftward ? -1e9 : 1e9);
  return column;
}

Rect around(double x, double y)
{
  return Rect{x - 10, y - 10, x + 10, y + 10};
}

struct Sighting
{
  std::vector<std::string> report;
  std::vector<RTC::TimedPose3D> humans;
};

// One face alone in a picture of skin: accepted exactly when it is located.
Sighting seeFace(const Scan& scan, const Rect& face)
{
  FusionBench bench;
  bench.sendScan(scan);
  bench.sendSkin(skinMask({cv::Rect(0, 0, 640, 480)}));
  bench.sendFaces(100, {face});
  Sighting sighting{bench.cycle(), bench.human.take()};
  return sighting;
}

// Whether a point face, too small for any skin, is located.
std::string pointFaceReport(const Scan& scan, double x, double y)
{
  return seeFace(scan, Rect{x, y, x, y}).report.at(1);
}

const std::string kLocated = reportLine(1, 0, 0, 1, 0, 0);
const std::string kNotLocated = reportLine(1, 0, 0, 0, 0, 0);
}  // namespace

TEST(FusionGeometry, APointOnASegmentsStartOrEndAngleIsNotOnIt)
{
  const Scan scan = Scan().run(300, 320, 1500);
  const double start = columnOfExactly(seenAngle(300, 1500));
  const double end = columnOfExactly(seenAngle(320, 1500));
  ASSERT_EQ(seenAngle(300, 1500), angleOfColumn(start));
  ASSERT_EQ(seenAngle(320, 1500), angleOfColumn(end));

  EXPECT_EQ(kNotLocated, pointFaceReport(scan, start, 120));
  EXPECT_EQ(kLocated,
            pointFaceReport(scan, columnJustPast(start, seenAngle(300, 1500), true), 120));
  EXPECT_EQ(kNotLocated, pointFaceReport(scan, end, 120));
  EXPECT_EQ(kLocated, pointFaceReport(scan, columnJustPast(end, seenAngle(320, 1500), false), 120));
}

struct HeightCase
{
  const char* name;
  double row;
  double distance;
  int height;  // 0: not located
};

class HeightLimits : public testing::TestWithParam<HeightCase>
{
};

TEST_P(HeightLimits, AcceptsOnlyHeightsStrictlyBetween800And2000AndDistancesAbove100)
{
  const HeightCase c = GetParam();
  const Sighting sighting = seeFace(Scan().run(380, 388, c.distance), around(320, c.row));
  if (c.height == 0)
  {
    EXPECT_EQ(reportLine(1, 0, 1, 0, 0, 0), sighting.report.at(1));
    EXPECT_TRUE(sighting.humans.empty());
    return;
  }
  std::ostringstream position;
  position << "x=-0,y=" << c.distance << ",z=" << c.height;
  EXPECT_EQ((std::vector<std::string>{"<clear>", reportLine(1, 0, 1, 1, 0, 0), kAcceptedLine,
                                      position.str()}),
            sighting.report);
  ASSERT_EQ(1u, sighting.humans.size());
  EXPECT_EQ(0.0, sighting.humans[0].data.position.x);
  EXPECT_TRUE(std::signbit(sighting.humans[0].data.position.x));
  EXPECT_EQ(c.distance, sighting.humans[0].data.position.y);
  EXPECT_EQ(c.height, sighting.humans[0].data.position.z);
}

// Row 120 looks 17.5 degrees up, row 360 as far down, row 240 straight ahead.
INSTANTIATE_TEST_SUITE_P(
    FusionGeometry, HeightLimits,
    testing::Values(HeightCase{"Height1999", 120, 2664, 1999}, HeightCase{"TooTall", 120, 2665, 0},
                    HeightCase{"Height801", 360, 1138, 801}, HeightCase{"TooShort", 360, 1139, 0},
                    HeightCase{"Distance101", 240, 101, 1160}, HeightCase{"TooNear", 240, 100, 0},
                    HeightCase{"Distance2000", 240, 2000, 1160},
                    HeightCase{"Distance5000", 240, 5000, 1160}),
    testing_support::CaseName());

TEST(FusionGeometry, ASlotThatFailsTheHeightLetsTheSearchGoOn)
{
  // Seen from the camera the far segment (slot 0) and the near one (slot 1)
  // overlap around column 293.
  const Scan scan = Scan().run(390, 399, 3000).run(401, 440, 110);
  const Sighting high = seeFace(scan, around(293, 100));  // 2276 mm high on slot 0
  EXPECT_EQ("x=-24.1011,y=107.327,z=1200", high.report.at(3));
  ASSERT_EQ(1u, high.humans.size());
  EXPECT_DOUBLE_EQ(-24.101136417255677, high.humans[0].data.position.x);
  EXPECT_DOUBLE_EQ(107.32723430423815, high.humans[0].data.position.y);

  const Sighting level = seeFace(scan, around(293, 240));  // the first slot wins
  EXPECT_EQ("x=-183.962,y=2994.35,z=1160", level.report.at(3));
}

TEST(FusionGeometry, OnlyTheFirstThirtySegmentsAreSearched)
{
  Scan twentyNine;
  Scan thirty;
  for (int run = 0; run < 30; ++run)
  {
    thirty.run(3 * run, 3 * run + 1, 500);
    if (run < 29)
      twentyNine.run(3 * run, 3 * run + 1, 500);
  }
  twentyNine.run(380, 388, 2000);
  thirty.run(380, 388, 2000);
  EXPECT_EQ(kLocated, pointFaceReport(twentyNine, 320, 240));
  EXPECT_EQ(kNotLocated, pointFaceReport(thirty, 320, 240));
}

TEST(FusionGeometry, ASegmentStartingStraightAheadIsUsed)
{
  const Sighting sighting = seeFace(Scan().run(384, 400, 2000), around(310, 240));
  EXPECT_EQ("x=-98.1353,y=1997.59,z=1160", sighting.report.at(3));
}

struct LastStepCase
{
  std::string name;
  Scan scan;
  double column;
  bool located;
};

void PrintTo(const LastStepCase& c, std::ostream* os)
{
  *os << c.name;
}

class RunAtTheLastStep : public testing::TestWithParam<LastStepCase>
{
};

// A run that ends before the last step is used; one still open there has no
// end, and no middle to stand for it.
TEST_P(RunAtTheLastStep, IsUsedOnlyWhenItEnds)
{
  const LastStepCase c = GetParam();
  EXPECT_EQ(c.located ? kLocated : kNotLocated, pointFaceReport(c.scan, c.column, 240));
}

// Column -413 looks 126 degrees to the left, over the far end of a run from
// step 700; column 400 lies over the near end of a run from step 300, behind
// a run around step 150, where a middle taken with an end of 0 would fall.
INSTANTIATE_TEST_SUITE_P(
    FusionGeometry, RunAtTheLastStep,
    testing::Values(LastStepCase{"EndingAt798", Scan().run(700, 798, 1000), -413, true},
                    LastStepCase{"OpenAt799", Scan().run(700, 799, 1000), -413, false},
                    LastStepCase{"AfterAnotherEndingAt798",
                                 Scan().run(100, 200, 1500).run(300, 798, 1500), 400, true},
                    LastStepCase{"AfterAnotherOpenAt799",
                                 Scan().run(100, 200, 1500).run(300, 799, 1500), 400, false}),
    testing_support::CaseName());

TEST(FusionGeometry, ARowBeyondAQuarterTurnFromTheAxisIsNoViewingDirection)
{
  // Row 1434 is 174 degrees below the axis; its tangent would give 1365 mm.
  EXPECT_EQ(kNotLocated, pointFaceReport(Scan().run(380, 388, 2000), 320, 1434));
  EXPECT_EQ(kLocated, pointFaceReport(Scan().run(380, 388, 2000), 320, 300));
}

TEST(FusionGeometry, EmptySlotsAndSingleStepSegmentsLocateNothing)
{
  EXPECT_EQ(kNotLocated, pointFaceReport(Scan(), 320, 240));
  EXPECT_EQ(kNotLocated, pointFaceReport(Scan().run(384, 384, 2000), 320, 240));
}
