// Where the system must find the person of the recorded street scene
// (scene/), and the checks of what it reports about them.
//
// The scene: a person (a 200 mm cylinder) 1100 mm from the range sensor,
// 23 degrees to the left, in front of a wall 3000 mm ahead. The scan sees the
// cylinder's near side, 900 mm away, as a segment whose middle step is 449
// (step 384 looks straight ahead); the person is located at
// d * (-sin t, cos t) with d = 900 and t the middle step's angle. One scan
// step (2 pi / 1024) moves that point 5.5 mm along the arc, so a position
// within 3 mm proves the right segment and step.
//
// The height is that of the camera (1160 mm) less tan(v) * d, v being the
// vertical angle of the body rectangle's centre row (70 degrees over 480
// rows, 0 at row 240). The upper-body detector finds the body over rows
// 293..373 in one frame and 282..359 in the other (scene/README.md):
// centre rows 333 and 321, heights 942 and 973 mm. Other OpenCV builds may
// move a rectangle by ten search-image pixels (12 frame rows), which bounds
// the centre row to 309..345 and the height to about 914..1000 mm.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace system_test
{
constexpr double kPi = 3.141592653589793;
constexpr double kNearSide = 900.0;
constexpr double kMiddleStepAngle = (449.0 - 384.0) / 1024.0 * 2.0 * kPi;
constexpr double kPositionTolerance = 3.0;

inline double heightAtRow(double row)
{
  const double verticalAngle = (row - 240.0) / 480.0 * (70.0 / 180.0 * kPi);
  return 1160.0 - std::tan(verticalAngle) * kNearSide;
}

const double kExpectedX = -kNearSide * std::sin(kMiddleStepAngle);
const double kExpectedY = kNearSide * std::cos(kMiddleStepAngle);
const double kLowestHeight = heightAtRow(345.0);
const double kHighestHeight = heightAtRow(309.0);

// The upper-body detector's console line: "現在検出している上体の数：" (upper
// bodies detected now) in Shift-JIS, then the count, one.
const std::string kBodyCountLine =
    "\x8c\xbb\x8d\xdd\x8c\x9f\x8f\x6f\x82\xb5\x82\xc4\x82\xa2\x82\xe9"
    "\x8f\xe3\x91\xcc\x82\xcc\x90\x94\x81\x46"
    "1\n";

// The console lines of the accepted person: the evidence (body with skin,
// body on the scan, no face), the mark and the position up to its height,
// each number in the stream's default format as the component prints it.
inline std::string expectedReportStart()
{
  std::ostringstream text;
  text << "human[1]:FB=0,FS=0,FL=0,BS=1,BL=1\n"
       << "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n"
       << "x=" << kExpectedX << ",y=" << kExpectedY << ",z=";
  return text.str();
}

// A "Human" line of rtc-ctl print: "[stamp] x=.. y=.. z=.. r=.. p=.. yaw=..".
inline void expectPersonAt(const std::string& printed)
{
  const std::regex pose(R"(\[[0-9]+\.[0-9]{9}\] x=(\S+) y=(\S+) z=(\S+) r=0 p=0 yaw=0)");
  std::smatch found;
  ASSERT_TRUE(std::regex_match(printed, found, pose)) << printed;
  EXPECT_NEAR(kExpectedX, std::stod(found[1]), kPositionTolerance) << printed;
  EXPECT_NEAR(kExpectedY, std::stod(found[2]), kPositionTolerance) << printed;
  const double height = std::stod(found[3]);
  EXPECT_GE(height, kLowestHeight) << printed;
  EXPECT_LE(height, kHighestHeight) << printed;
}

// A "TargetPoint" line: the face centre, (0, 0) as the person is accepted
// on the body's evidence without a face.
inline void expectNoFaceCentre(const std::string& printed)
{
  EXPECT_TRUE(std::regex_match(printed, std::regex(R"(\[[0-9]+\.[0-9]{9}\] x=0 y=0)"))) << printed;
}

inline void expectPeopleReported(const std::vector<std::string>& humans,
                                 const std::vector<std::string>& targets, size_t count)
{
  ASSERT_EQ(count, humans.size());
  ASSERT_EQ(count, targets.size());
  for (const std::string& line : humans)
    expectPersonAt(line);
  for (const std::string& line : targets)
    expectNoFaceCentre(line);
}
}  // namespace system_test
