#include "ScanViewDrawing.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace scan_cluster
{
namespace
{
// The view's own pi, coarser than the segmentation's; it decides which pixel
// a ray ends on.
constexpr double kViewPi = 3.141592;
constexpr int kLongestRay = 4000;
constexpr int kCentresDrawn = 10;
constexpr int kCentreRadius = 5;
const cv::Point kScanner(250, 300);
// Far enough outside the picture for the drawing to clip whatever lies there.
constexpr double kFarOff = 1 << 20;

// The view's colours, red-green-blue as chosen, in OpenCV's blue-green-red.
cv::Scalar colour(int red, int green, int blue)
{
  return cv::Scalar(blue, green, red);
}
const cv::Scalar kWhite = colour(255, 255, 255);
const cv::Scalar kGreen = colour(0, 255, 0);
const cv::Scalar kRed = colour(255, 0, 0);
const cv::Scalar kBlue = colour(0, 0, 255);

// Truncated toward zero; what is no number or far off lands far off.
int toCoordinate(double value)
{
  return std::isnan(value) ? static_cast<int>(kFarOff)
                           : static_cast<int>(std::clamp(value, -kFarOff, kFarOff));
}

// The pixel of a point in millimetres of the scanner frame (x to the right,
// y ahead).
cv::Point toPixel(double x, double y, ScanViewScale scale)
{
  return cv::Point(toCoordinate(kScanner.x + x / scale.divisor * scale.zoom),
                   toCoordinate(kScanner.y - y / scale.divisor * scale.zoom));
}

void drawAxesAndGrid(cv::Mat& picture, ScanViewScale scale)
{
  // The axes: a pen three pixels wide, centred on the scanner's column and
  // row, across the whole picture.
  cv::rectangle(picture, cv::Point(kScanner.x - 1, 0), cv::Point(kScanner.x + 1, kViewSize - 1),
                kWhite, cv::FILLED);
  cv::rectangle(picture, cv::Point(0, kScanner.y - 1), cv::Point(kViewSize - 1, kScanner.y + 1),
                kWhite, cv::FILLED);
  // The grid follows the zoom only: 500 mm apart at zoom 1.
  for (int i = 0; scale.zoom > 0 && i <= 10.0 / scale.zoom; ++i)
  {
    const int p = static_cast<int>(i * 50 * scale.zoom);
    cv::line(picture, cv::Point(p, 0), cv::Point(p, kViewSize), kWhite, 1);
    cv::line(picture, cv::Point(0, p), cv::Point(kViewSize, p), kWhite, 1);
  }
}

void drawRays(cv::Mat& picture, const int readings[kViewSteps], const cv::Scalar& rayColour,
              ScanViewScale scale)
{
  for (int i = 0; i < kViewSteps; ++i)
  {
    const int v = readings[i];
    if (v <= 0 || v > kLongestRay)
      continue;
    const double angle = 2 * (i - people_msgs::kStraightAheadStep) * kViewPi / kViewSteps;
    cv::line(picture, kScanner, toPixel(-v * std::sin(angle), v * std::cos(angle), scale),
             rayColour, 1);
  }
}

void drawCentres(cv::Mat& picture, const ObjectCentre centres[kClusterSlots], ScanViewScale scale)
{
  for (int k = 0; k < kCentresDrawn; ++k)
  {
    const cv::Point centre = toPixel(centres[k].x, centres[k].y, scale);
    cv::circle(picture, centre, kCentreRadius, kWhite, cv::FILLED);
    cv::circle(picture, centre, kCentreRadius, kBlue, 1);
  }
}
}  // namespace

cv::Mat drawScanView(const int raw[kViewSteps], const int segmented[kViewSteps],
                     const ObjectCentre centres[kClusterSlots], ScanViewScale scale)
{
  cv::Mat picture(kViewSize, kViewSize, CV_8UC3, cv::Scalar::all(0));
  drawAxesAndGrid(picture, scale);
  drawRays(picture, raw, kGreen, scale);
  // Kept readings show red over their green rays.
  drawRays(picture, segmented, kRed, scale);
  drawCentres(picture, centres, scale);
  return picture;
}
}  // namespace scan_cluster
