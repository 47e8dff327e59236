// The picture of the scan view "URG_Data": a top view of the scanner's
// surroundings, drawn into an image so that it can be checked pixel by pixel.
#pragma once

#include <opencv2/core.hpp>

#include "ScanSegmentation.h"

namespace scan_cluster
{
// One entry per step of a full turn; scans fill the first kMaskedScanLength.
constexpr int kViewSteps = people_msgs::kStepsPerTurn;
// The picture is kViewSize x kViewSize pixels.
constexpr int kViewSize = 500;

struct ScanViewScale
{
  double divisor;  // millimetres per pixel at zoom 1
  double zoom;     // above 0; no grid otherwise
};

// Black background; white axes through the scanner point (250, 300), wide,
// and a white grid every 50 pixels; a green ray for every reading of raw and
// a red one for every reading of segmented (both in millimetres, each
// 0 < v <= 4000 drawn); a blue circle with white inside for each of the first
// ten centres.
cv::Mat drawScanView(const int raw[kViewSteps], const int segmented[kViewSteps],
                     const ObjectCentre centres[kClusterSlots], ScanViewScale scale);

// The picture of what the scan view holds now (ScanView.cpp).
cv::Mat currentScanViewPicture();
}  // namespace scan_cluster
