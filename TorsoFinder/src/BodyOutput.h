// How one body found in the search image leaves the component: as a
// two-corner message in full-frame pixels, and as a rectangle on the
// debug drawing.
#pragma once

#include <opencv2/core.hpp>

#include "people_msgs/DetectionBatch.h"

namespace torso_finder
{
// Sets the two points of message to the top-left corner and the corner one
// search pixel past the bottom-right, each times downscale, unrounded.
// Its tm is left alone.
void fillDetectionRectangle(RTC::PointCloud& message, const cv::Rect& body, float downscale);

// Draws body, scaled back to frame pixels (corners truncated), in green of
// the given intensity (0 to 1) on image.
void drawBodyRectangle(cv::Mat& image, const cv::Rect& body, float downscale, double intensity);
}  // namespace torso_finder
