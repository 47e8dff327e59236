#include "ScanSegmentation.h"

#include <algorithm>
#include <cmath>

namespace scan_cluster
{
ObjectCentre g_objectCentres[kClusterSlots];

namespace
{
using people_msgs::kStraightAheadStep;

// Steps lo to hi inclusive; empty when lo > hi.
struct Window
{
  int lo;
  int hi;
};

Window processedWindow(int scanCount)
{
  // Every negative count gives the same empty window; bounding it first keeps
  // the subtraction from overflowing.
  const int halfWidth = std::max(scanCount, -1);
  return {kStraightAheadStep - halfWidth, kStraightAheadStep + halfWidth};
}

ObjectCentre scanPoint(int step, double reading)
{
  const double angle = people_msgs::stepAngle(step);
  const int distance = static_cast<int>(reading);
  return {-distance * std::sin(angle), distance * std::cos(angle)};
}

// Ends the cluster of one slot at lastStep and size-tests it. A kept cluster
// leaves its centre; a rejected one frees the slot and leaves its first point.
bool closeCluster(const SegmentationLimits& limits, const RTC::RangeList& ranges, int lastStep,
                  int& start, int& end, ObjectCentre& centre)
{
  end = lastStep;
  const ObjectCentre first = scanPoint(start, ranges[start]);
  const ObjectCentre last = scanPoint(end, ranges[end]);
  const double dx = first.x - last.x;
  const double dy = first.y - last.y;
  const double width = std::sqrt(dx * dx + dy * dy);
  if (limits.min_object_size < width && width < limits.max_object_size)
  {
    centre = {(first.x + last.x) / 2, (first.y + last.y) / 2};
    return true;
  }
  centre = first;
  start = 0;
  return false;
}
}  // namespace

std::string scanProblem(unsigned long readings, const SegmentationLimits& limits)
{
  if (limits.scan_count > kMaxScanCount)
    return "scan_count " + std::to_string(limits.scan_count) + " is above " +
           std::to_string(kMaxScanCount);
  const Window window = processedWindow(limits.scan_count);
  const unsigned long needed = window.lo > window.hi ? 0 : window.hi + 1;
  if (readings < needed)
    return "a scan of " + std::to_string(readings) + " readings is too short: scan_count " +
           std::to_string(limits.scan_count) + " needs " + std::to_string(needed);
  return std::string();
}

void segmentRanges(const SegmentationLimits& limits, RTC::RangeList& ranges,
                   int start[kClusterSlots], int end[kClusterSlots],
                   ObjectCentre centres[kClusterSlots], RTC::RangeList& masked)
{
  const Window window = processedWindow(limits.scan_count);

  // NaN, infinite and negative readings count as no reading too: no sensor
  // measures them, and every reading left must convert to an int.
  for (int n = window.lo; n <= window.hi; ++n)
  {
    if (!(ranges[n] >= 0 && ranges[n] <= limits.max_detectable_distance))
      ranges[n] = people_msgs::kNoReading;
  }

  // Every jump closes the open cluster of slot `kept` and opens the next one
  // at its own step.
  int kept = 0;
  for (int n = window.lo; n <= window.hi; ++n)
  {
    if (!(std::fabs(ranges[n] - ranges[n - 1]) > limits.devide_distance))
      continue;
    if (start[kept] != 0 &&
        closeCluster(limits, ranges, n - 1, start[kept], end[kept], centres[kept]))
      ++kept;
    // With every slot holding a kept cluster, the rest of the window stays
    // unsegmented.
    if (kept == kClusterSlots)
      break;
    if (start[kept] == 0)
      start[kept] = n;
  }

  masked.length(kMaskedScanLength);
  bool inside = false;
  int slot = 0;
  for (int n = 0; n < kMaskedScanLength; ++n)
  {
    const bool inWindow = window.lo <= n && n <= window.hi;
    if (inWindow && slot < kClusterSlots && start[slot] == n)
      inside = true;
    if (inWindow && slot < kClusterSlots && end[slot] == n)
    {
      inside = false;
      ++slot;
    }
    masked[n] = inWindow && inside ? ranges[n] : people_msgs::kNoReading;
  }
}
}  // namespace scan_cluster
