// The scan view "URG_Data": a top view of the newest scan, the readings the
// segmentation kept and the cluster centres. Everything runs on the thread
// that runs the component's callbacks.
#pragma once

#include "rtm/idl/InterfaceDataTypesSkel.h"

#include "ScanSegmentation.h"
#include "platform/Surroundings.h"

namespace scan_cluster
{
// Opens the window; a second opening in the process keeps the first window.
int openScanView(platform::Surroundings& surroundings);
// Each stores the first kMaskedScanLength readings of its scan.
void storeRawScan(RTC::RangeData scan);
void storeSegmentedScan(RTC::RangeData scan);
void storeObjectCentres(const ObjectCentre centres[kClusterSlots]);
// Handles at most one waiting window message and redraws; never waits.
void pumpScanViewOnce(platform::Surroundings& surroundings);
}  // namespace scan_cluster
