/*
 * Stores a rectangle in a point cloud's first two points (top-left, then bottom-right) and reads
 * it back, and tells whether a time stamp opens a new whole second.
 */
#include "people_msgs/DetectionBatch.h"

namespace people_msgs
{
void setRectangle(RTC::PointCloud& message, const Rectangle& rectangle)
{
  message.points.length(kRectangleCorners);
  message.points[0].point.x = rectangle.left;
  message.points[0].point.y = rectangle.top;
  message.points[1].point.x = rectangle.right;
  message.points[1].point.y = rectangle.bottom;
}

Rectangle rectangleOf(const RTC::PointCloud& message)
{
  // Expects at least two points, as setRectangle writes; only x and y are read.
  const RTC::Point3D& topLeft = message.points[0].point;
  const RTC::Point3D& bottomRight = message.points[1].point;
  return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

bool BatchBoundary::startsBatch(const RTC::Time& stamp)
{
  // Stamps 5.1 s then 5.9 s share second 5, so the second gives false; a first stamp or any change
  // of second gives true.
  if (m_started && stamp.sec == m_second)
    return false;
  m_started = true;
  m_second = stamp.sec;
  return true;
}
}  // namespace people_msgs
