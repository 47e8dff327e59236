// The skin-colour detection component: publishes a skin mask of the newest
// camera frame, made by a worker thread.
#pragma once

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

// m_surroundings, used for the worker's pause, the windows and the key poll, comes from
// platform::WithSurroundings.
class HueMask : public RTC::DataFlowComponentBase, public platform::WithSurroundings
{
public:
  explicit HueMask(RTC::Manager* manager);
  ~HueMask() override;

  RTC::ReturnCode_t onInitialize() override;
  RTC::ReturnCode_t onActivated(RTC::UniqueId ec_id) override;
  RTC::ReturnCode_t onDeactivated(RTC::UniqueId ec_id) override;
  RTC::ReturnCode_t onExecute(RTC::UniqueId ec_id) override;

private:
  // The worker side, in DetectWorker.cpp.
  void initDetectImages();
  // Runs only at activation, so parameter changes reach the worker at its next start.
  void copyThresholds();
  void startDetectThread();
  void stopDetectThread();
  // Drains the in port so m_image holds the newest sample, then shares it with the worker.
  void readImage();
  platform::KeyOutcome processFrame();
  void publishMask();

  // Bound to show_detected_image; when set, each finished mask and masked frame are shown.
  bool m_show_detected_image;
  int m_minH;
  int m_maxH;
  int m_minS;
  int m_maxS;
  int m_minV;
  int m_maxV;
  RTC::CameraImage m_image;
  RTC::InPort<RTC::CameraImage> m_imageIn;
  RTC::CameraImage m_detectedImage;
  RTC::OutPort<RTC::CameraImage> m_detectedImageOut;
};

RTC::RTObject_impl* HueMaskCreate(RTC::Manager* manager);
void HueMaskDelete(RTC::RTObject_impl* component);

extern "C"
{
  // C linkage gives the init function an unmangled name.
  void HueMaskInit(RTC::Manager* manager);
}
