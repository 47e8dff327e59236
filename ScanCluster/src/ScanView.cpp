#include "ScanView.h"

#include <algorithm>
#include <climits>

#include "ScanViewDrawing.h"

namespace scan_cluster
{
namespace
{
const char* const kWindowTitle = "URG_Data";

int g_rawScanView[kViewSteps];
int g_segmentedScanView[kViewSteps];
ObjectCentre g_viewCentres[kClusterSlots];
const double g_viewDivisor = 10.0;
const double g_viewScale = 1.0;
// The window is opened once a process: a later activation, or a new
// component in the same process, goes on with it, or with none once the
// user closed it.
bool g_scanViewOpened = false;

// A reading as the view keeps it, truncated toward zero. A reading that is no
// number or beyond an int's range (no sensor measures it) is kept as no
// reading.
int viewReading(double reading)
{
  if (!(reading > INT_MIN - 1.0 && reading < INT_MAX + 1.0))
    return 0;
  return static_cast<int>(reading);
}

// The first kMaskedScanLength readings; those missing from a shorter scan
// count as no reading.
void storeReadings(const RTC::RangeData& scan, int view[kViewSteps])
{
  const int readings =
      static_cast<int>(std::min<CORBA::ULong>(scan.ranges.length(), kMaskedScanLength));
  for (int i = 0; i < kMaskedScanLength; ++i)
    view[i] = i < readings ? viewReading(scan.ranges[i]) : 0;
}
}  // namespace

cv::Mat currentScanViewPicture()
{
  return drawScanView(g_rawScanView, g_segmentedScanView, g_viewCentres,
                      ScanViewScale{g_viewDivisor, g_viewScale});
}

int openScanView(platform::Surroundings& surroundings)
{
  if (g_scanViewOpened)
    return 1;
  g_scanViewOpened = true;
  return surroundings.show(kWindowTitle, currentScanViewPicture()) ? 0 : 1;
}

void storeRawScan(RTC::RangeData scan)
{
  storeReadings(scan, g_rawScanView);
}

void storeSegmentedScan(RTC::RangeData scan)
{
  storeReadings(scan, g_segmentedScanView);
}

void storeObjectCentres(const ObjectCentre centres[kClusterSlots])
{
  std::copy(centres, centres + kClusterSlots, g_viewCentres);
}

void pumpScanViewOnce(platform::Surroundings& surroundings)
{
  // The window service handles the window's events on its own thread; what
  // is left here is the redraw, and only while the window is open.
  if (surroundings.isOpen(kWindowTitle))
    surroundings.show(kWindowTitle, currentScanViewPicture());
}
}  // namespace scan_cluster
