// The fusion view: the camera frame with the scan segments projected into it
// as rays, tinted by the skin mask and marked with the fading face and
// upper-body rectangles; and the skin mask passed on as an image.
#pragma once

#include <opencv2/core.hpp>

#include "FusionInputs.h"
#include "ScanSegments.h"
#include "platform/KeyOutcome.h"
#include "platform/Surroundings.h"

namespace fusion
{
enum class DetectionKind
{
  Face = 1,
  Body = 2
};

// Draws, on view, the rays from the range sensor to every reading of steps
// 214 to 554 that lies in a searched segment, up to the step before its last.
void drawSegments(cv::Mat& view, const SegmentTables& segments, const RTC::RangeList& ranges);

// A rectangle of the detection's colour at the given strength (0 to 255);
// nothing for a detection whose top-left corner has x or y exactly 0.
void drawDetection(cv::Mat& view, const RTC::PointCloud& detection, int strength,
                   DetectionKind kind);

// Builds the cycle's picture on the frame working image: rays, the skin AND
// while a skin mask is held, and the rectangles of a batch read in this cycle
// (remembered for fading) or else the fading remembered ones.
void composeFusionView(FusionInputs& inputs, const RTC::RangeList& ranges, int faceCount,
                       int bodyCount);

// Shows the picture in "original_image" and polls the keyboard for 10 ms for
// q; pauses 50 ms unless q was pressed.
platform::KeyOutcome showFusionView(platform::Surroundings& surroundings, const cv::Mat& view);
}  // namespace fusion
