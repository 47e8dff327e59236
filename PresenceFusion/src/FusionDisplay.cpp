#include "FusionDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <opencv2/imgproc.hpp>

#include "ScanGeometry.h"

namespace fusion
{
namespace
{
constexpr int kFirstDrawnStep = 384 - 170;
constexpr int kLastDrawnStep = 384 + 170;
const cv::Scalar kRayColour(0, 0, 255);
constexpr int kRectangleThickness = 3;
constexpr int kQuitKey = 113;  // q
constexpr int kKeyPollMs = 10;
const char* const kWindowTitle = "original_image";
constexpr std::chrono::milliseconds kCyclePause(50);

// Where a point of the scan plane, ahead mm in front of the camera and to
// the side under the given angle, lies in the picture.
cv::Point pictureOf(double horizontalAngle, double ahead)
{
  const double row = rowOfVerticalAngle(std::atan2(kSensorBelow, ahead));
  return cv::Point(static_cast<int>(columnOfHorizontalAngle(horizontalAngle)),
                   static_cast<int>(row));
}

// Corners far outside the picture are drawn as if they lay at this distance,
// which leaves the visible part of a rectangle unchanged.
int pixelCoordinate(double value)
{
  constexpr double kLimit = 32767.0;
  return static_cast<int>(std::clamp(value, -kLimit, kLimit));
}
}  // namespace

void drawSegments(cv::Mat& view, const SegmentTables& segments, const RTC::RangeList& ranges)
{
  const cv::Point sensor(static_cast<int>(kFrameWidth / 2.0),
                         static_cast<int>(rowOfVerticalAngle(std::atan2(kSensorBelow, kSensorAhead))));
  bool pen = false;
  for (int step = kFirstDrawnStep; step <= kLastDrawnStep; ++step)
  {
    for (int slot = 0; slot < kSearchedSlots; ++slot)
    {
      if (segments.start[slot] == step)
        pen = true;
      if (segments.end[slot] == step)
        pen = false;
    }
    if (!pen)
      continue;
    const double t = stepAngle(step);
    const double ahead = readingAt(ranges, step) * std::cos(t) + kSensorAhead;
    const cv::Point reading = pictureOf(scanAngleFromCamera(ranges, kSensorAhead, step), ahead);
    cv::line(view, sensor, reading, kRayColour, 1, cv::LINE_8, 0);
  }
}

void drawDetection(cv::Mat& view, const RTC::PointCloud& detection, int strength,
                   DetectionKind kind)
{
  if (detection.points.length() < 2)
    return;
  const RTC::Point3D& topLeft = detection.points[0].point;
  const RTC::Point3D& bottomRight = detection.points[1].point;
  if (topLeft.x == 0.0 || topLeft.y == 0.0)
    return;
  const cv::Scalar colour =
      kind == DetectionKind::Face ? cv::Scalar(0, strength, 0) : cv::Scalar(0, 0, strength);
  cv::rectangle(view, cv::Point(pixelCoordinate(topLeft.x), pixelCoordinate(topLeft.y)),
                cv::Point(pixelCoordinate(bottomRight.x), pixelCoordinate(bottomRight.y)), colour,
                kRectangleThickness, cv::LINE_AA, 0);
}

void composeFusionView(FusionInputs& inputs, const RTC::RangeList& ranges, int faceCount,
                       int bodyCount)
{
  cv::Mat& view = inputs.frame();
  drawSegments(view, inputs.segments(), ranges);
  if (inputs.skinHeld())
    cv::bitwise_and(inputs.skin(), view, view);
  DetectionInput& faces = inputs.faces;
  DetectionInput& bodies = inputs.bodies;
  if (faces.freshness == kFresh || bodies.freshness == kFresh)
  {
    for (int i = 0; i < faceCount; ++i)
      drawDetection(view, faces.current[i], faces.freshness, DetectionKind::Face);
    for (int i = 0; i < bodyCount; ++i)
      drawDetection(view, bodies.current[i], bodies.freshness, DetectionKind::Body);
    for (int i = 0; i < kDetectionSlots; ++i)
    {
      copyDetection(faces.previous[i], faces.current[i]);
      copyDetection(bodies.previous[i], bodies.current[i]);
    }
  }
  else
  {
    for (const RTC::PointCloud& face : faces.previous)
      drawDetection(view, face, faces.freshness, DetectionKind::Face);
    for (const RTC::PointCloud& body : bodies.previous)
      drawDetection(view, body, bodies.freshness, DetectionKind::Body);
  }
}

void fillDetectedImage(const cv::Mat& skin, RTC::CameraImage& image)
{
  const size_t bytes = skin.total() * skin.elemSize();
  image.pixels.length(static_cast<CORBA::ULong>(bytes));
  std::memcpy(image.pixels.get_buffer(), skin.data, bytes);
  image.width = static_cast<CORBA::UShort>(skin.cols);
  image.height = static_cast<CORBA::UShort>(skin.rows);
}

bool showFusionView(platform::Surroundings& surroundings, const cv::Mat& view)
{
  surroundings.show(kWindowTitle, view);
  if (surroundings.pollKey(kKeyPollMs, {kWindowTitle}) == kQuitKey)
    return true;
  surroundings.pause(kCyclePause);
  return false;
}
}  // namespace fusion
