/*
 * Paints the fusion view on the frame working image and shows it. composeFusionView projects the
 * searched scan segments as red rays from the sensor's place in the picture and ANDs in the skin
 * mask while one is held. It then draws face rectangles in green and upper-body rectangles in red,
 * at a brightness equal to each input's freshness. A batch read this cycle is drawn and copied to
 * previous; otherwise the previous copies are drawn, dimming as age lowers freshness.
 */
#include "FusionDisplay.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "ScanGeometry.h"
#include "people_msgs/DetectionBatch.h"

namespace fusion
{
namespace
{
// The steps either side of straight ahead that the segmentation cuts by default.
constexpr int kDrawnHalfWidth = 170;
// Both ends are drawn: 170 steps either side of straight ahead plus that step, so 341 steps.
constexpr int kFirstDrawnStep = people_msgs::kStraightAheadStep - kDrawnHalfWidth;
constexpr int kLastDrawnStep = people_msgs::kStraightAheadStep + kDrawnHalfWidth;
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
  // The scan plane lies kSensorBelow below the camera, so a point further ahead is seen under a
  // smaller vertical angle.
  const double row = rowOfVerticalAngle(std::atan2(kSensorBelow, ahead));
  return cv::Point(static_cast<int>(columnOfHorizontalAngle(horizontalAngle)),
                   static_cast<int>(row));
}

// Corners far outside the picture are drawn as if they lay at this distance,
// which leaves the visible part of a rectangle unchanged.
int pixelCoordinate(double value)
{
  // Clamping first keeps the cast within int for very distant or infinite corners.
  constexpr double kLimit = 32767.0;
  return static_cast<int>(std::clamp(value, -kLimit, kLimit));
}
}  // namespace

void drawSegments(cv::Mat& view, const SegmentTables& segments, const RTC::RangeList& ranges)
{
  const cv::Point sensor(
      static_cast<int>(kFrameWidth / 2.0),
      static_cast<int>(rowOfVerticalAngle(std::atan2(kSensorBelow, kSensorAhead))));
  // The pen persists across steps: a slot's start step turns it on and its end step turns it off,
  // checked in that order. So a segment from 300 to 310 draws rays for 300 to 309, and one
  // starting before the first drawn step draws nothing.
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
    const double t = people_msgs::stepAngle(step);
    // The reading's forward distance from the sensor plus the sensor's offset ahead of the camera.
    const double ahead = readingAt(ranges, step) * std::cos(t) + kSensorAhead;
    const cv::Point reading = pictureOf(scanAngleFromCamera(ranges, kSensorAhead, step), ahead);
    cv::line(view, sensor, reading, kRayColour, 1, cv::LINE_8, 0);
  }
}

void drawDetection(cv::Mat& view, const RTC::PointCloud& detection, int strength,
                   DetectionKind kind)
{
  if (detection.points.length() < people_msgs::kRectangleCorners)
    return;
  const people_msgs::Rectangle r = people_msgs::rectangleOf(detection);
  // Cleared slots have all-zero corners, so this skips them.
  if (r.left == 0.0 || r.top == 0.0)
    return;
  const cv::Scalar colour =
      kind == DetectionKind::Face ? cv::Scalar(0, strength, 0) : cv::Scalar(0, 0, strength);
  cv::rectangle(view, cv::Point(pixelCoordinate(r.left), pixelCoordinate(r.top)),
                cv::Point(pixelCoordinate(r.right), pixelCoordinate(r.bottom)), colour,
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
  // When either kind still has freshness kFresh, both kinds draw their counted current slots, and
  // both overwrite previous with all five current slots.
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

platform::KeyOutcome showFusionView(platform::Surroundings& surroundings, const cv::Mat& view)
{
  surroundings.show(kWindowTitle, view);
  const platform::KeyOutcome outcome =
      platform::keyOutcome(surroundings.pollKey(kKeyPollMs, {kWindowTitle}), kQuitKey);
  // A quit returns at once, without the cycle pause.
  if (outcome == platform::KeyOutcome::Continue)
    surroundings.pause(kCyclePause);
  return outcome;
}
}  // namespace fusion
