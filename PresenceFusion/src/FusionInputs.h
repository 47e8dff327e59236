// What the fusion cycle knows of its inputs: the newest camera frame, skin
// mask, face and upper-body detections and scan segments, with the freshness
// that lets each of them fade out when its producer falls silent.
#pragma once

#include <array>

#include <opencv2/core.hpp>

#include "InputNotice.h"
#include "ScanSegments.h"
#include "people_msgs/CameraFrame.h"
#include "rtm/DataInPort.h"
#include "rtm/idl/ExtendedDataTypesSkel.h"
#include "rtm/idl/InterfaceDataTypesSkel.h"

namespace fusion
{
// Detections kept of one frame; the rest of a larger frame is not stored.
constexpr int kDetectionSlots = 5;
using DetectionSlots = std::array<RTC::PointCloud, kDetectionSlots>;

// Freshness: set on arrival, lowered by this in every cycle while at least
// this; below it the input counts as gone.
constexpr int kFresh = 255;
constexpr int kFreshnessStep = 50;

// Gives a detection its two corner points, all zero.
void makeEmptyDetection(RTC::PointCloud& detection);
// Zeroes both corners and the time stamp; colours and point count stay.
void clearDetection(RTC::PointCloud& detection);
// Copies both corners and the time stamp; the destination's colours and
// point count stay.
void copyDetection(RTC::PointCloud& destination, const RTC::PointCloud& source);

struct DetectionInput
{
  explicit DetectionInput(const char* port) : notice(port) {}
  DetectionSlots current;   // the newest frame's detections
  DetectionSlots previous;  // copies the display keeps fading after their frame
  int freshness = 0;
  InputNotice notice;
};

class FusionInputs
{
public:
  FusionInputs();

  // The notices about the inputs name this instance.
  void nameInstance(const std::string& instance);

  // The camera frame and the skin mask are taken only in the 640 x 480 grid
  // the detections are measured in, with all their pixel bytes (surplus
  // bytes after them are left out); anything else is ignored with a notice.
  void takeFrame(const RTC::CameraImage& image);
  void takeSkin(const RTC::CameraImage& image);
  // Normalises the received scan in place and rebuilds the segment tables.
  void takeScan(RTC::RangeList& ranges);
  // Lowers the freshness counters, drops a stale skin mask and clears the
  // previous detections of a kind that has gone stale.
  void age();

  bool skinHeld() const { return m_skinFreshness >= kFreshnessStep; }
  cv::Mat& frame() { return m_frame; }
  // Meaningful only while skinHeld().
  const cv::Mat& skin() const { return m_skin; }
  const SegmentTables& segments() const { return m_segments; }

  DetectionInput faces{"Faces"};
  DetectionInput bodies{"Torsos"};

private:
  bool fitsFrameGrid(const RTC::CameraImage& image, const people_msgs::FrameView& view,
                     InputNotice& notice);

  cv::Mat m_frame;
  cv::Mat m_skin;
  int m_skinFreshness = 0;
  SegmentTables m_segments;
  InputNotice m_frameNotice{"OriginalImage"};
  InputNotice m_skinNotice{"Skin"};
  InputNotice m_scanNotice{"Segments"};
};

// Reads a port until its buffer is empty, so that its data variable holds
// the newest sample; true when there was one.
template <class DataType>
bool readLatest(RTC::InPort<DataType>& port)
{
  if (!port.isNew())
    return false;
  bool read = false;
  while (!port.isEmpty())
    read = port.read() || read;
  return read;
}

// Drains a detection port, whose messages with one tm.sec make one frame,
// and keeps the newest frame's first five detections in input.current; a
// detection with a top-left corner of (0, 0) keeps its slot empty. Gives
// the number of slots up to the last one filled, 0 when nothing new came;
// refreshes the input's freshness when a well-formed message came.
int readDetections(RTC::InPort<RTC::PointCloud>& port, RTC::PointCloud& message,
                   DetectionInput& input);
}  // namespace fusion
