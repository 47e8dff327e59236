// The skin mask: a camera-sized image of two colours that tells which pixels
// of the frame are skin.
#pragma once

#include <opencv2/core.hpp>

namespace people_msgs
{
// Blue, green, red of a skin pixel and of every other pixel.
const cv::Vec3b kSkinColour(0, 250, 205);
const cv::Vec3b kOtherColour(255, 255, 255);

// Only the green channel is looked at: any pixel whose green differs from
// the other colour's counts as skin.
inline bool isSkin(const cv::Vec3b& pixel)
{
  return pixel[1] != kOtherColour[1];
}
}  // namespace people_msgs
