// Cuts the window of a range scan around straight ahead into object-sized
// clusters and builds the masked scan that the people finder reads.
#pragma once

#include <string>

#include "people_msgs/MaskedScan.h"
#include "rtm/idl/InterfaceDataTypesSkel.h"

namespace scan_cluster
{
constexpr int kClusterSlots = people_msgs::kClusterSlots;
constexpr int kMaskedScanLength = people_msgs::kMaskedScanSteps;
// Largest "scan_count" whose window keeps a reading before it and ends
// inside the masked scan.
constexpr int kMaxScanCount = people_msgs::kStraightAheadStep - 1;

struct ObjectCentre
{
  double x;
  double y;
};

// Centres of the kept clusters of the last scan, in scan order; the slot
// after them holds the first point of the last cluster rejected there.
// Never cleared.
extern ObjectCentre g_objectCentres[kClusterSlots];

struct SegmentationLimits
{
  int max_detectable_distance;
  int devide_distance;
  int scan_count;
  int max_object_size;
  int min_object_size;
};

// Why a scan of `readings` readings cannot be segmented with `limits`; empty
// when it can.
std::string scanProblem(unsigned long readings, const SegmentationLimits& limits);

// Treats every reading of the window that is not between 0 and
// max_detectable_distance as no reading (0), in place; fills the cluster
// tables `start` and `end` (handed in cleared) and `centres`; writes the masked
// scan, kMaskedScanLength readings, into `masked`. The scan must have passed
// scanProblem.
void segmentRanges(const SegmentationLimits& limits, RTC::RangeList& ranges,
                   int start[kClusterSlots], int end[kClusterSlots],
                   ObjectCentre centres[kClusterSlots], RTC::RangeList& masked);
}  // namespace scan_cluster
