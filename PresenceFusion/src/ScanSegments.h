// The clusters of a masked scan, found again as runs of non-zero readings.
#pragma once

#include <array>

#include "InputNotice.h"
#include "people_msgs/MaskedScan.h"
#include "rtm/idl/InterfaceDataTypesSkel.h"

namespace fusion
{
constexpr int kScanSteps = people_msgs::kMaskedScanSteps;
constexpr int kSegmentSlots = people_msgs::kClusterSlots;

// Slot k holds the first and the last step of the k-th run, in rising order
// of steps; the slots behind the recorded runs hold 0 in both tables. A run
// still open at step 799 holds its first step and an end of 0.
struct SegmentTables
{
  std::array<int, kSegmentSlots> start{};
  std::array<int, kSegmentSlots> end{};
};

// The reading at step in mm; 0 (no reading) for a step the scan does not have.
double readingAt(const RTC::RangeList& ranges, int step);

// Makes a received scan safe to look up: pads a short scan with zeros to 800
// readings and turns readings that are not a finite distance of 0 or more into
// "no reading". Tells the notice what was wrong with the scan.
void normaliseScan(RTC::RangeList& ranges, InputNotice& notice);

// The runs of non-zero readings of steps 0 to 799, at most 100 of them.
SegmentTables extractSegments(const RTC::RangeList& ranges);
}  // namespace fusion
