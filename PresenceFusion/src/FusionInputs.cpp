/*
 * Keeps the fusion cycle's view of its inputs. Frames and skin masks pass a size and byte check
 * before being copied into owned images. Detection ports are drained into five slots grouped by
 * time stamp, and age lowers each freshness counter by 50 per cycle so a silent input is dropped.
 * Faults are reported through each input's own InputNotice.
 */
#include "FusionInputs.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ScanGeometry.h"
#include "people_msgs/DetectionBatch.h"

namespace fusion
{
namespace
{
CORBA::ULong cornerCount(const RTC::PointCloud& detection)
{
  // Capped at two, so clearing and copying touch only the corners, and never more points than the
  // message holds.
  return std::min(detection.points.length(), people_msgs::kRectangleCorners);
}

// Whether a detection message can be used; tells the notice why not.
bool wellFormed(const RTC::PointCloud& message, InputNotice& notice)
{
  if (message.points.length() < people_msgs::kRectangleCorners)
  {
    notice.fault("points", "detection with " + std::to_string(message.points.length()) +
                               " point(s) ignored; two corners expected");
    return false;
  }
  for (CORBA::ULong i = 0; i < people_msgs::kRectangleCorners; ++i)
  {
    const RTC::Point3D& corner = message.points[i].point;
    // Only x and y of the two corners are checked.
    if (!std::isfinite(corner.x) || !std::isfinite(corner.y))
    {
      notice.fault("corner", "detection with a corner that is not a finite number ignored");
      return false;
    }
  }
  return true;
}

void clearSlots(DetectionSlots& slots)
{
  for (RTC::PointCloud& slot : slots)
    clearDetection(slot);
}
}  // namespace

void makeEmptyDetection(RTC::PointCloud& detection)
{
  detection.tm.sec = 0;
  detection.tm.nsec = 0;
  detection.points.length(people_msgs::kRectangleCorners);
  detection.points[0] = RTC::PointCloudPoint{};
  detection.points[1] = RTC::PointCloudPoint{};
}

void clearDetection(RTC::PointCloud& detection)
{
  for (CORBA::ULong i = 0; i < cornerCount(detection); ++i)
    detection.points[i].point.x = detection.points[i].point.y = detection.points[i].point.z = 0.0;
  detection.tm.sec = 0;
  detection.tm.nsec = 0;
}

void copyDetection(RTC::PointCloud& destination, const RTC::PointCloud& source)
{
  const CORBA::ULong corners = std::min(cornerCount(destination), cornerCount(source));
  for (CORBA::ULong i = 0; i < corners; ++i)
    destination.points[i].point = source.points[i].point;
  destination.tm = source.tm;
}

// Starts black at the grid size, so drawing works before any frame arrives, and the size check has
// fixed dimensions to compare against.
FusionInputs::FusionInputs() : m_frame(cv::Mat::zeros(kFrameHeight, kFrameWidth, CV_8UC3))
{
  for (DetectionInput* input : {&faces, &bodies})
  {
    for (int i = 0; i < kDetectionSlots; ++i)
    {
      makeEmptyDetection(input->current[i]);
      makeEmptyDetection(input->previous[i]);
    }
  }
}

void FusionInputs::nameInstance(const std::string& instance)
{
  for (InputNotice* notice :
       {&faces.notice, &bodies.notice, &m_frameNotice, &m_skinNotice, &m_scanNotice})
    notice->nameInstance(instance);
}

bool FusionInputs::fitsFrameGrid(const RTC::CameraImage& image, const people_msgs::FrameView& view,
                                 InputNotice& notice)
{
  const std::string size = std::to_string(image.width) + " x " + std::to_string(image.height);
  if (image.width != m_frame.cols || image.height != m_frame.rows)
  {
    notice.fault("size", "image of " + size + " ignored; the camera frame is " +
                             std::to_string(kFrameWidth) + " x " + std::to_string(kFrameHeight));
    return false;
  }
  if (view.bytes() == people_msgs::FrameBytes::Missing)
  {
    notice.fault("bytes", "image of " + size + " with only " +
                              std::to_string(image.pixels.length()) + " pixel bytes ignored; " +
                              std::to_string(view.expectedBytes()) + " expected");
    return false;
  }
  return true;
}

void FusionInputs::takeFrame(const RTC::CameraImage& image)
{
  const people_msgs::FrameView view(image);
  // A frame has no freshness: the last valid one stays until a newer valid one replaces it.
  if (fitsFrameGrid(image, view, m_frameNotice))
    view.image().copyTo(m_frame);
}

void FusionInputs::takeSkin(const RTC::CameraImage& image)
{
  const people_msgs::FrameView view(image);
  if (!fitsFrameGrid(image, view, m_skinNotice))
    return;
  // Only a valid mask refreshes the skin, so after a malformed one the held mask keeps fading.
  m_skinFreshness = kFresh;
  view.image().copyTo(m_skin);
}

void FusionInputs::takeScan(RTC::RangeList& ranges)
{
  // Segments are extracted from the normalised ranges, so this order matters.
  normaliseScan(ranges, m_scanNotice);
  m_segments = extractSegments(ranges);
}

void FusionInputs::age()
{
  for (int* freshness : {&m_skinFreshness, &faces.freshness, &bodies.freshness})
  {
    // Lowered only while at least 50, so the counter never goes negative. 255 falls to 205, 155,
    // 105, 55 and then 5, and at 5 the skin or previous detections are dropped, on the fifth cycle
    // without arrivals.
    if (*freshness >= kFreshnessStep)
      *freshness -= kFreshnessStep;
  }
  if (m_skinFreshness < kFreshnessStep)
    m_skin.release();
  for (DetectionInput* input : {&faces, &bodies})
  {
    if (input->freshness < kFreshnessStep)
      clearSlots(input->previous);
  }
}

int readDetections(RTC::InPort<RTC::PointCloud>& port, RTC::PointCloud& message,
                   DetectionInput& input)
{
  // With nothing new, current is left untouched and 0 is returned.
  if (!port.isNew())
    return 0;
  people_msgs::BatchBoundary batches;
  int slot = 0;
  int count = 0;
  while (!port.isEmpty())
  {
    if (!port.read())
      continue;
    if (!wellFormed(message, input.notice))
      continue;
    // The first message of a drain always starts a frame, so that nothing
    // of an older frame is mixed into it.
    if (batches.startsBatch(message.tm))
    {
      // Each new time stamp clears current, so the drain's last batch is the one kept: messages
      // stamped 10, 10, 11 leave only the 11 one, in slot 0.
      clearSlots(input.current);
      slot = 0;
      count = 0;
    }
    else
    {
      // Every later message of a batch advances the slot, even one with a zero corner, so A,
      // empty, B fill slots 0 and 2 and give a count of 3.
      ++slot;
    }
    const people_msgs::Rectangle rectangle = people_msgs::rectangleOf(message);
    // Messages past the fifth of a batch are dropped.
    if (slot < kDetectionSlots && (rectangle.left != 0.0 || rectangle.top != 0.0))
    {
      input.current[slot] = message;
      count = slot + 1;
    }
  }
  if (batches.anySeen())
    input.freshness = kFresh;
  return count;
}
}  // namespace fusion
