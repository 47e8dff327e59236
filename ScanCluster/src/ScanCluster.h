// Laser-scan segmentation component: takes range scans on "Range", cuts the
// newest into object-sized clusters and publishes the masked scan on
// "Segmentated_Range".
#pragma once

#include "coil/Properties.h"
#include "rtm/DataFlowComponentBase.h"
#include "rtm/DataInPort.h"
#include "rtm/DataOutPort.h"
#include "rtm/Manager.h"
#include "rtm/idl/BasicDataTypeSkel.h"
#include "rtm/idl/ExtendedDataTypesSkel.h"
#include "rtm/idl/InterfaceDataTypesSkel.h"

#include "ScanSegmentation.h"
#include "platform/WithSurroundings.h"

class ScanCluster : public RTC::DataFlowComponentBase, public platform::WithSurroundings
{
public:
  explicit ScanCluster(RTC::Manager* manager);
  ~ScanCluster() override;

  RTC::ReturnCode_t onInitialize() override;
  RTC::ReturnCode_t onActivated(RTC::UniqueId ec_id) override;
  RTC::ReturnCode_t onDeactivated(RTC::UniqueId ec_id) override;
  RTC::ReturnCode_t onExecute(RTC::UniqueId ec_id) override;

private:
  void runCycle();
  bool readLatestScan();
  void segmentScan(int start[scan_cluster::kClusterSlots], int end[scan_cluster::kClusterSlots]);
  // False when the scan is too short for the view, which is then left as it was.
  bool updateScanView();
  void initRangeBuffers(int count);
  scan_cluster::SegmentationLimits segmentationLimits() const;

  int m_max_detectable_distance;
  int m_devide_distance;
  int m_scan_count;
  int m_max_object_size;
  int m_min_object_size;
  bool m_show_detection_result;
  RTC::RangeData m_Range;
  RTC::InPort<RTC::RangeData> m_RangeIn;
  RTC::RangeData m_Segmentated_Range;
  RTC::OutPort<RTC::RangeData> m_Segmentated_RangeOut;
};

extern "C"
{
  void ScanClusterInit(RTC::Manager* manager);
}
