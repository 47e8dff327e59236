// Detection rectangles on the wire: one PointCloud message a rectangle, its
// two points the top-left corner and the corner past the bottom-right, in
// camera-frame pixels. The rectangles of one frame are written back to back
// under one time stamp; readers tell one frame's batch from the next by the
// stamp's seconds.
#pragma once

#include "rtm/idl/ExtendedDataTypesSkel.h"

namespace people_msgs
{
constexpr CORBA::ULong kRectangleCorners = 2;

struct Rectangle
{
  double left;
  double top;
  double right;
  double bottom;
};

// Gives message the two corners of rectangle; its time stamp is left alone.
void setRectangle(RTC::PointCloud& message, const Rectangle& rectangle);
// The rectangle of a message that holds both corners.
Rectangle rectangleOf(const RTC::PointCloud& message);

// Follows the messages of a detection stream, one after another, and tells
// where each batch begins.
class BatchBoundary
{
public:
  // True for the first message, and for one whose seconds differ from those
  // of the batch before.
  bool startsBatch(const RTC::Time& stamp);
  bool anySeen() const { return m_started; }

private:
  bool m_started = false;
  CORBA::ULong m_second = 0;
};
}  // namespace people_msgs
