// The human estimation component: merges faces, upper bodies, skin and scan
// clusters into accepted people and publishes where they stand.
#pragma once

#include "FusionInputs.h"
#include "HumanCandidates.h"
#include "coil/Properties.h"
#include "platform/KeyOutcome.h"
#include "platform/WithSurroundings.h"
#include "rtm/DataFlowComponentBase.h"
#include "rtm/DataInPort.h"
#include "rtm/DataOutPort.h"
#include "rtm/Manager.h"
#include "rtm/idl/BasicDataTypeSkel.h"
#include "rtm/idl/ExtendedDataTypesSkel.h"
#include "rtm/idl/InterfaceDataTypesSkel.h"

// m_surroundings, used for the console, the pause and the view, comes from WithSurroundings.
class PresenceFusion : public RTC::DataFlowComponentBase, public platform::WithSurroundings
{
public:
  explicit PresenceFusion(RTC::Manager* manager);
  ~PresenceFusion() override;

  RTC::ReturnCode_t onInitialize() override;
  RTC::ReturnCode_t onActivated(RTC::UniqueId ec_id) override;
  RTC::ReturnCode_t onDeactivated(RTC::UniqueId ec_id) override;
  RTC::ReturnCode_t onExecute(RTC::UniqueId ec_id) override;

protected:
  bool m_Use_Face_data;
  bool m_Use_Torso_data;
  bool m_Use_Skin_data;
  bool m_Use_Segment_data;
  bool m_show_detected_image;
  // Pairing limits in pixels: a body centre must lie less than the width across from the face
  // centre and less than the height below it.
  int m_FB_para_width;
  int m_FB_para_height;
  // Skin shares that a face or body must exceed, strictly, to set FS or BS.
  double m_FS_para_rate;
  double m_BS_para_rate;
  int m_human_reliability;
  int m_camera_view_angle_x;
  int m_camera_view_angle_y;
  int m_camera_height;
  int m_RangeDevice_Position_H;
  int m_RangeDevice_Position_D;

  // Each in-port reads into the member declared just before it.
  RTC::PointCloud m_Faces;
  RTC::InPort<RTC::PointCloud> m_FacesIn;
  RTC::PointCloud m_Torsos;
  RTC::InPort<RTC::PointCloud> m_TorsosIn;
  RTC::CameraImage m_Skin;
  RTC::InPort<RTC::CameraImage> m_SkinIn;
  // Its ranges are also the scan that locateCandidates looks up; onInitialize fills them with
  // kScanSteps zeros.
  RTC::RangeData m_Segments;
  RTC::InPort<RTC::RangeData> m_SegmentsIn;
  RTC::CameraImage m_OriginalImage;
  RTC::InPort<RTC::CameraImage> m_OriginalImageIn;

  // Filled from the skin image, not from the original frame.
  RTC::CameraImage m_DetectedImage;
  RTC::OutPort<RTC::CameraImage> m_DetectedImageOut;
  RTC::TimedShort m_HumanCount;
  RTC::OutPort<RTC::TimedShort> m_HumanCountOut;
  RTC::TimedPoint2D m_TargetPoint;
  RTC::OutPort<RTC::TimedPoint2D> m_TargetPointOut;
  RTC::TimedPose3D m_Human;
  RTC::OutPort<RTC::TimedPose3D> m_HumanOut;

private:
  // One cycle.
  platform::KeyOutcome estimateHumans();
  void readInputs();
  // The console report of every candidate and the position of every
  // accepted one on "TargetPoint" and "Human".
  void reportHumans(int count);
  void publishDetectedImage();

  // Set by readInputs on every cycle and used by both the view and makeCandidates.
  int m_faceCount = 0;
  int m_torsoCount = 0;
  // Reused across cycles and reset at the start of each one.
  fusion::CandidateTable m_candidates;
  fusion::FusionInputs m_inputs;
};

extern "C"
{
  // Entry point that the runtime calls to register this component's factory.
  void PresenceFusionInit(RTC::Manager* manager);
}
