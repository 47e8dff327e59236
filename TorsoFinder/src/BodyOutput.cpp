/*
 * Maps a body found in the shrunk search image back to frame pixels by multiplying each corner by
 * downscale; the message and the drawing both use toFrame, so they show the same corners.
 */
#include "BodyOutput.h"

#include <opencv2/imgproc.hpp>

namespace torso_finder
{
namespace
{
const int kLineThickness = 3;

// The products in double, as both the message and the drawing take them.
people_msgs::Rectangle toFrame(const cv::Rect& body, float downscale)
{
  const double d = static_cast<double>(downscale);
  // Right and bottom are x + width and y + height, one past the last pixel: (10, 20, 30 x 40) at
  // 1.2f gives about 12, 24, 48, 72.
  return {body.x * d, body.y * d, (body.x + body.width) * d, (body.y + body.height) * d};
}
}  // namespace

void fillDetectionRectangle(RTC::PointCloud& message, const cv::Rect& body, float downscale)
{
  people_msgs::setRectangle(message, toFrame(body, downscale));
}

void drawBodyRectangle(cv::Mat& image, const cv::Rect& body, float downscale, double intensity)
{
  const people_msgs::Rectangle corners = toFrame(body, downscale);
  // Intensity 0.5 gives green 127, truncated.
  const cv::Scalar green(0, static_cast<int>(255.0 * intensity), 0);
  cv::rectangle(image, cv::Point(static_cast<int>(corners.left), static_cast<int>(corners.top)),
                cv::Point(static_cast<int>(corners.right), static_cast<int>(corners.bottom)), green,
                kLineThickness, cv::LINE_AA, 0);
}
}  // namespace torso_finder
