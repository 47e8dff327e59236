#include "ScanGeometry.h"

#include <cmath>

namespace fusion
{
namespace
{
constexpr double kImageWidth = kFrameWidth;
constexpr double kImageHeight = kFrameHeight;
// Heights in mm that a person's face or upper body can have, both excluded,
// and the shortest distance worth trusting.
constexpr double kLowestHeight = 800.0;
constexpr double kHighestHeight = 2000.0;
constexpr double kNearestDistance = 100.0;
}  // namespace

double horizontalAngleOfColumn(double column)
{
  return -((column - kImageWidth / 2.0) / kImageWidth) * kViewAngleX;
}

double columnOfHorizontalAngle(double angle)
{
  return kImageWidth / 2.0 - angle / kViewAngleX * kImageWidth;
}

double verticalAngleOfRow(double row)
{
  return ((row - kImageHeight / 2.0) / kImageHeight) * kViewAngleY;
}

double rowOfVerticalAngle(double angle)
{
  return kImageHeight / 2.0 + angle / kViewAngleY * kImageHeight;
}

double scanAngleFromCamera(const RTC::RangeList& ranges, int offset, int step)
{
  const double t = people_msgs::stepAngle(step);
  const double r = readingAt(ranges, step);
  return std::atan2(r * std::sin(t), offset + r * std::cos(t));
}

bool locateOnScan(double column, double row, const SegmentTables& segments,
                  const RTC::RangeList& ranges, RTC::TimedPose3D& pose)
{
  const double phi = horizontalAngleOfColumn(column);
  const double v = verticalAngleOfRow(row);
  // Beyond a quarter turn the row is no viewing direction and its tangent no height.
  if (!(std::fabs(v) < kPi / 2.0))
    return false;
  for (int slot = 0; slot < kSearchedSlots; ++slot)
  {
    const int first = segments.start[slot];
    const int last = segments.end[slot];
    // A run still open at the last step has no end, and no middle that could
    // stand for what it met: it is not used.
    if (last < first)
      continue;
    const double a1 = scanAngleFromCamera(ranges, kSensorAhead, first);
    const double a2 = scanAngleFromCamera(ranges, kSensorAhead, last);
    if (!(a1 < phi && phi < a2))
      continue;
    const int mid = (first + last) / 2;
    const double d = std::trunc(readingAt(ranges, mid));
    const double h = std::trunc(kCameraHeight - std::tan(v) * d);
    if (!(kLowestHeight < h && h < kHighestHeight && d > kNearestDistance))
      continue;
    const double tm = people_msgs::stepAngle(mid);
    pose.data.position.x = -d * std::sin(tm);
    pose.data.position.y = d * std::cos(tm);
    pose.data.position.z = h;
    return true;
  }
  return false;
}
}  // namespace fusion
