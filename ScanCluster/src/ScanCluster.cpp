/*
 * Clusters range scans. Each periodic onExecute runs runCycle, which takes the newest scan, checks
 * it against the segmentation settings and writes the segmented scan out. When
 * show_detection_result is set, it also feeds the raw scan, the segmented scan and the object
 * centres to the scan view, then pauses for 100 ms. segmentRanges fills g_objectCentres, and the
 * scan view reads it afterwards. onInitialize sets both range buffers to kMaskedScanLength zeros
 * before the first cycle.
 */
#include "ScanCluster.h"

#include <chrono>
#include <string>

#include "ScanView.h"
#include "rtm/FaultReport.h"

namespace scan_cluster
{
namespace
{
// One key and its value a line.
// clang-format off
const char* const scancluster_profile[] = {
    "implementation_id", "ScanCluster",
    "type_name", "ScanCluster",
    "description", "segmentation",
    "version", "1.0.0",
    "vendor", "Ostrivane",
    "category", "segmentation",
    "activity_type", "PERIODIC",
    "kind", "DataFlowComponent",
    "max_instance", "1",
    "language", "C++",
    "lang_type", "compile",
    "conf.default.max_detectable_distance", "3000",
    "conf.default.devide_distance", "100",
    "conf.default.scan_count", "170",
    "conf.default.max_object_size", "600",
    "conf.default.min_object_size", "150",
    "conf.default.show_detection_result", "0",
    "conf.__widget__.max_detectable_distance", "text",
    "conf.__widget__.devide_distance", "text",
    "conf.__widget__.scan_count", "text",
    "conf.__widget__.max_object_size", "text",
    "conf.__widget__.min_object_size", "text",
    "conf.__widget__.show_detection_result", "radio",
    "conf.__constraints__.show_detection_result", "(0,1)",
    ""};
// clang-format on

const std::chrono::milliseconds kCyclePause(100);

RTC::RTObject_impl* ScanClusterCreate(RTC::Manager* manager)
{
  return new ScanCluster(manager);
}

void ScanClusterDelete(RTC::RTObject_impl* component)
{
  delete component;
}
}  // namespace
}  // namespace scan_cluster

// Ports are registered later, in onInitialize.
ScanCluster::ScanCluster(RTC::Manager* manager)
    : RTC::DataFlowComponentBase(manager),
      m_Range(),
      m_RangeIn("Range", m_Range, 64, false, false, 0, 0),
      m_Segmentated_Range(),
      m_Segmentated_RangeOut("Segmentated_Range", m_Segmentated_Range)
{
}

ScanCluster::~ScanCluster() = default;

RTC::ReturnCode_t ScanCluster::onInitialize()
{
  addInPort("Range", m_RangeIn);
  addOutPort("Segmentated_Range", m_Segmentated_RangeOut);
  bindParameter("max_detectable_distance", m_max_detectable_distance, "3000");
  bindParameter("devide_distance", m_devide_distance, "100");
  bindParameter("scan_count", m_scan_count, "170");
  bindParameter("max_object_size", m_max_object_size, "600");
  bindParameter("min_object_size", m_min_object_size, "150");
  bindParameter("show_detection_result", m_show_detection_result, "0");
  // Gives both buffers a full length of zeros, so they have the expected size before any scan
  // arrives.
  initRangeBuffers(scan_cluster::kMaskedScanLength);
  return RTC::RTC_OK;
}

RTC::ReturnCode_t ScanCluster::onActivated(RTC::UniqueId ec_id)
{
  // The view is opened on every activation, whatever show_detection_result says.
  scan_cluster::openScanView(*m_surroundings);
  return RTC::RTC_OK;
}

RTC::ReturnCode_t ScanCluster::onDeactivated(RTC::UniqueId ec_id)
{
  return RTC::RTC_OK;
}

RTC::ReturnCode_t ScanCluster::onExecute(RTC::UniqueId ec_id)
{
  runCycle();
  return RTC::RTC_OK;
}

void ScanCluster::runCycle()
{
  // Fresh, zeroed tables on each cycle, so no runs carry over from an earlier scan.
  int start[scan_cluster::kClusterSlots] = {};
  int end[scan_cluster::kClusterSlots] = {};
  // Without new data the cycle returns at once, with no pause.
  if (!readLatestScan())
    return;
  // A scan the window does not fit is dropped whole, so that a bad scan or
  // setting never stops the component.
  const std::string problem =
      scan_cluster::scanProblem(m_Range.ranges.length(), segmentationLimits());
  if (!problem.empty())
  {
    // The fault names the instance and the reason; the cycle then returns without writing and
    // without pausing.
    RTC::reportFault(getInstanceName(), problem + "; scan skipped");
    return;
  }
  segmentScan(start, end);
  // The pause follows only a scan that was handled whole, the view included.
  if (m_show_detection_result && !updateScanView())
    return;
  m_surroundings->pause(scan_cluster::kCyclePause);
}

bool ScanCluster::readLatestScan()
{
  // Each read overwrites m_Range, so draining the queue leaves the newest scan in it.
  if (!m_RangeIn.isNew())
    return false;
  while (!m_RangeIn.isEmpty())
    m_RangeIn.read();
  return true;
}

void ScanCluster::segmentScan(int start[scan_cluster::kClusterSlots],
                              int end[scan_cluster::kClusterSlots])
{
  // Writes the segmented readings into the out-port's buffer and the centres into g_objectCentres,
  // then sends the buffer.
  scan_cluster::segmentRanges(segmentationLimits(), m_Range.ranges, start, end,
                              scan_cluster::g_objectCentres, m_Segmentated_Range.ranges);
  m_Segmentated_RangeOut.write();
}

bool ScanCluster::updateScanView()
{
  // A scan that passed scanProblem can still be shorter than the view needs; then the view and the
  // pause are both skipped.
  if (m_Range.ranges.length() < static_cast<CORBA::ULong>(scan_cluster::kMaskedScanLength))
  {
    RTC::reportFault(getInstanceName(),
                     "a scan of " + std::to_string(m_Range.ranges.length()) +
                         " readings is too short for the scan view, which needs " +
                         std::to_string(scan_cluster::kMaskedScanLength) + "; view not updated");
    return false;
  }
  // All three stores happen before the single pump, so the view draws one consistent cycle.
  scan_cluster::storeRawScan(m_Range);
  scan_cluster::storeSegmentedScan(m_Segmentated_Range);
  scan_cluster::storeObjectCentres(scan_cluster::g_objectCentres);
  scan_cluster::pumpScanViewOnce(*m_surroundings);
  return true;
}

scan_cluster::SegmentationLimits ScanCluster::segmentationLimits() const
{
  // Aggregate order must match SegmentationLimits: maximum distance, split distance, scan count,
  // maximum size, minimum size.
  return {m_max_detectable_distance, m_devide_distance, m_scan_count, m_max_object_size,
          m_min_object_size};
}

void ScanCluster::initRangeBuffers(int count)
{
  // Both buffers get the same length and zeros, so the segmented output matches the input size
  // until segmentRanges overwrites it.
  m_Range.ranges.length(count);
  m_Segmentated_Range.ranges.length(count);
  for (int i = 0; i < count; ++i)
  {
    m_Range.ranges[i] = 0.0;
    m_Segmentated_Range.ranges[i] = 0.0;
  }
}

extern "C"
{
  void ScanClusterInit(RTC::Manager* manager)
  {
    // Registers the factory under the profile, whose defaults match those bound in onInitialize.
    coil::Properties profile(scan_cluster::scancluster_profile);
    manager->registerFactory(profile, scan_cluster::ScanClusterCreate,
                             scan_cluster::ScanClusterDelete);
  }
}
