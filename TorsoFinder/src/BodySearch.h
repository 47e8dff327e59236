// The cascade search for upper bodies on a shrunk, equalised grey copy of a
// camera frame. Results and images go into the caller's buffers, so that a
// worker searching frame after frame of one size allocates nothing.
#pragma once

#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/objdetect.hpp>

namespace torso_finder
{
struct SearchSettings
{
  // Shrink divisor of the search image and scale step of the cascade.
  float downscale;
  // Smallest object the cascade reports, in search-image pixels.
  short minWidth;
  short minHeight;
};

// trunc(W / d) by trunc(H / d), the division in double: 533 x 399 for
// 640 x 480 and 1.2f, for a downscale above 1. Empty when the divisor
// leaves less than a pixel.
cv::Size searchImageSize(cv::Size frame, float downscale);

// The grey frame shrunk to the search size and equalised into searchImage;
// searchImage is left empty when the search size is.
void prepareSearchImage(const cv::Mat& grey, float downscale, cv::Mat& searchImage);

// The rectangles found, in search-image pixels and the cascade's order; none
// for an empty search image. settings.downscale must be above 1.
void findBodies(cv::CascadeClassifier& cascade, const cv::Mat& searchImage,
                const SearchSettings& settings, std::vector<cv::Rect>& bodies);
}  // namespace torso_finder
