#include "ScanView.h"

int openScanView()
{
  return 0;
}

void storeRawScan(RTC::RangeData scan) {}

void storeSegmentedScan(RTC::RangeData scan) {}

void storeObjectCentres(const ObjectCentre centres[kClusterSlots]) {}

void pumpScanViewOnce() {}
