// The skin mask of one frame: HSV thresholds, then a 3 x 3 closing.
#pragma once

#include <opencv2/core.hpp>

#include "people_msgs/SkinMask.h"

namespace hue_mask
{
// The skin range on OpenCV's 8-bit HSV scale (hue as half the angle in
// degrees, 0 to 179; saturation and value 0 to 255). Every bound is
// inclusive and counts by its low 8 bits only; the hue does not wrap round.
struct HsvThresholds
{
  int minH = 0;
  int maxH = 0;
  int minS = 0;
  int maxS = 0;
  int minV = 0;
  int maxV = 0;
};

using people_msgs::kOtherColour;
using people_msgs::kSkinColour;

// Makes mask the size of source (8 bits, 3 channels, blue-green-red): the
// skin colour where the pixel's HSV lies within thresholds, the other colour
// elsewhere; then erodes it erosions times and dilates it dilations times
// with a 3 x 3 rectangle, pixels outside the image taking no part.
void makeHsvMask(const cv::Mat& source, cv::Mat& mask, const HsvThresholds& thresholds,
                 int erosions, int dilations);
}  // namespace hue_mask
