/*
 * Prepares a received scan for lookups and finds its runs of readings. normaliseScan pads the scan
 * to kScanSteps and turns bad readings into kNoReading, so that the != kNoReading test in
 * extractSegments works on every step. readingAt returns kNoReading outside the scan, so neither
 * function reads past its end.
 */
#include "ScanSegments.h"

#include <cmath>
#include <string>

namespace fusion
{
double readingAt(const RTC::RangeList& ranges, int step)
{
  if (step < 0 || static_cast<CORBA::ULong>(step) >= ranges.length())
    return people_msgs::kNoReading;
  return ranges[static_cast<CORBA::ULong>(step)];
}

void normaliseScan(RTC::RangeList& ranges, InputNotice& notice)
{
  const CORBA::ULong received = ranges.length();
  if (received < static_cast<CORBA::ULong>(kScanSteps))
  {
    notice.fault("length", "scan of " + std::to_string(received) + " readings, expected " +
                               std::to_string(kScanSteps) +
                               "; the missing steps count as no reading");
    ranges.length(kScanSteps);
    for (CORBA::ULong i = received; i < static_cast<CORBA::ULong>(kScanSteps); ++i)
      ranges[i] = people_msgs::kNoReading;
  }
  bool invalid = false;
  for (CORBA::ULong i = 0; i < ranges.length(); ++i)
  {
    // The negated test also catches NaN, for which every comparison is false.
    if (!(std::isfinite(ranges[i]) && ranges[i] >= 0.0))
    {
      ranges[i] = people_msgs::kNoReading;
      invalid = true;
    }
  }
  if (invalid)
    notice.fault("readings", "readings that are not finite distances count as no reading");
}

SegmentTables extractSegments(const RTC::RangeList& ranges)
{
  SegmentTables tables;
  int k = 0;
  // Starting at step 1 means a run that begins at step 0 never gets a start written, so its slot
  // keeps the default 0.
  for (int step = 1; step < kScanSteps && k < kSegmentSlots; ++step)
  {
    const bool before = readingAt(ranges, step - 1) != people_msgs::kNoReading;
    const bool here = readingAt(ranges, step) != people_msgs::kNoReading;
    if (!before && here)
    {
      tables.start[k] = step;
    }
    else if (before && !here)
    {
      // The end is the last step that has a reading; the slot advances only when a run closes.
      tables.end[k] = step - 1;
      ++k;
    }
  }
  return tables;
}
}  // namespace fusion
