/*
 * Checks stepAngle, which turns a masked-scan step into radians. Step 384 is straight ahead, and
 * each step adds π/512 to the left.
 */
#include <gtest/gtest.h>

#include "NamedCase.h"
#include "people_msgs/MaskedScan.h"

namespace
{
constexpr double kPi = 3.141592653589793;

struct AngleCase
{
  const char* name;
  int step;
  double angle;
};

class StepAngle : public testing::TestWithParam<AngleCase>
{
};

TEST_P(StepAngle, CountsFromStraightAheadPositiveToTheLeft)
{
  EXPECT_DOUBLE_EQ(people_msgs::stepAngle(GetParam().step), GetParam().angle);
}

// 640 gives (640 - 384)π/512 = π/2. 0 gives -384π/512 = -0.75π. 799, the last step, gives
// 415π/512.
INSTANTIATE_TEST_SUITE_P(MaskedScan, StepAngle,
                         testing::Values(AngleCase{"StraightAhead", 384, 0.0},
                                         AngleCase{"OneStepLeft", 385, kPi / 512},
                                         AngleCase{"QuarterTurnLeft", 640, kPi / 2},
                                         AngleCase{"QuarterTurnRight", 128, -kPi / 2},
                                         AngleCase{"FirstStep", 0, -0.75 * kPi},
                                         AngleCase{"LastStep", 799, 415 * kPi / 512}),
                         testing_support::CaseName());

// Writers and readers have each computed the angle in their own order of
// operations; every one of them must land on the same bits.
TEST(MaskedScan, StepAngleEqualsEveryOrderOfComputingItExactly)
{
  // Each step is compared with EXPECT_EQ rather than DOUBLE_EQ, so all three formulas must give
  // bit-identical doubles.
  for (int step = 0; step < people_msgs::kMaskedScanSteps; ++step)
  {
    const double angle = people_msgs::stepAngle(step);
    EXPECT_EQ(angle, (2 * step - 768) * kPi / 1024) << step;
    EXPECT_EQ(angle, (step - 384) / 1024.0 * 2.0 * kPi) << step;
    EXPECT_EQ(angle, (step - 384) * 2.0 * kPi / 1024.0) << step;
  }
}
}  // namespace
