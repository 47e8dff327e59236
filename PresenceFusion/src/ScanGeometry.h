// How the camera and the range sensor sit relative to each other, and how
// image pixels, scan steps and positions around the platform map onto one
// another.
#pragma once

#include "ScanSegments.h"
#include "people_msgs/CameraFrame.h"
#include "rtm/idl/ExtendedDataTypesSkel.h"

namespace fusion
{
constexpr double kPi = 3.141592653589793;
constexpr int kFrameWidth = people_msgs::kFrameWidth;
constexpr int kFrameHeight = people_msgs::kFrameHeight;
// Fields of view across the full image width (110 degrees) and height (70 degrees).
constexpr double kViewAngleX = 1.9198621771937625;
constexpr double kViewAngleY = 1.2217304763960306;
// Height of the camera's optical centre above the floor, mm.
constexpr double kCameraHeight = 1160.0;
// The range sensor lies this far in front of the camera, on its forward axis ...
constexpr int kSensorAhead = 60;
// ... and its scan plane this far below the camera's optical centre, mm.
constexpr int kSensorBelow = 240;
// Only the first segment slots are looked at when locating and drawing.
constexpr int kSearchedSlots = 30;

// Image-angle mapping, linear and centred on the image: horizontal angles
// positive to the left, vertical angles positive below the optical axis.
double horizontalAngleOfColumn(double column);
double columnOfHorizontalAngle(double angle);
double verticalAngleOfRow(double row);
double rowOfVerticalAngle(double angle);

// The angle, positive to the left, under which a camera standing offset mm
// behind the range sensor sees the reading at step; 0 for a step without reading.
double scanAngleFromCamera(const RTC::RangeList& ranges, int offset, int step);

// Finds the first of the searched segments whose angular span holds the
// image point strictly and whose middle reading gives a plausible height;
// then writes the position (x right, y ahead, z height, mm) into pose and
// gives true. Otherwise gives false and leaves pose as it was.
bool locateOnScan(double column, double row, const SegmentTables& segments,
                  const RTC::RangeList& ranges, RTC::TimedPose3D& pose);
}  // namespace fusion
