/*
 * Checks isSkin on single blue-green-red pixels. A green of 255 is not skin even with blue and red
 * at 0. A green of 254 is skin even with both at 255, and black counts as skin.
 */
#include <gtest/gtest.h>

#include "people_msgs/SkinMask.h"

namespace
{
struct PixelCase
{
  const char* name;
  cv::Vec3b pixel;
  bool skin;
};

class IsSkin : public testing::TestWithParam<PixelCase>
{
};

TEST_P(IsSkin, LooksAtTheGreenChannelOnly)
{
  EXPECT_EQ(people_msgs::isSkin(GetParam().pixel), GetParam().skin);
}

// Each case's name becomes the test's name, so the names must stay unique.
INSTANTIATE_TEST_SUITE_P(
    SkinMask, IsSkin,
    testing::Values(PixelCase{"SkinColour", people_msgs::kSkinColour, true},
                    PixelCase{"OtherColour", people_msgs::kOtherColour, false},
                    PixelCase{"OtherGreenElseBlack", cv::Vec3b(0, 255, 0), false},
                    PixelCase{"GreenOneBelowOther", cv::Vec3b(255, 254, 255), true},
                    PixelCase{"Black", cv::Vec3b(0, 0, 0), true}),
    [](const testing::TestParamInfo<PixelCase>& paramInfo) { return paramInfo.param.name; });
}  // namespace
