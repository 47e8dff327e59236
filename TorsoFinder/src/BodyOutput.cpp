#include "BodyOutput.h"

#include <opencv2/imgproc.hpp>

namespace torso_finder
{
namespace
{
const int kLineThickness = 3;

struct FrameCorners
{
  double left, top, right, bottom;
};

// The products in double, as both the message and the drawing take them.
FrameCorners toFrame(const cv::Rect& body, float downscale)
{
  const double d = static_cast<double>(downscale);
  return {body.x * d, body.y * d, (body.x + body.width) * d, (body.y + body.height) * d};
}
}  // namespace

void fillDetectionRectangle(RTC::PointCloud& message, const cv::Rect& body, float downscale)
{
  const FrameCorners corners = toFrame(body, downscale);
  message.points[0].point.x = corners.left;
  message.points[0].point.y = corners.top;
  message.points[1].point.x = corners.right;
  message.points[1].point.y = corners.bottom;
}

void drawBodyRectangle(cv::Mat& image, const cv::Rect& body, float downscale, double intensity)
{
  const FrameCorners corners = toFrame(body, downscale);
  const cv::Scalar green(0, static_cast<int>(255.0 * intensity), 0);
  cv::rectangle(image, cv::Point(static_cast<int>(corners.left), static_cast<int>(corners.top)),
                cv::Point(static_cast<int>(corners.right), static_cast<int>(corners.bottom)), green,
                kLineThickness, cv::LINE_AA, 0);
}
}  // namespace torso_finder
