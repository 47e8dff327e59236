// Upper-body detection component: a worker thread searches the newest camera
// frame with a Haar cascade; each periodic cycle publishes the bodies the
// worker found and draws them, fading, in the "Detect result" window.
#pragma once

#include <array>
#include <optional>
#include <string>

#include <opencv2/core.hpp>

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

class TorsoFinder : public RTC::DataFlowComponentBase, public platform::WithSurroundings
{
public:
  explicit TorsoFinder(RTC::Manager* manager);
  ~TorsoFinder() override;

  RTC::ReturnCode_t onInitialize() override;
  RTC::ReturnCode_t onActivated(RTC::UniqueId ec_id) override;
  RTC::ReturnCode_t onDeactivated(RTC::UniqueId ec_id) override;
  RTC::ReturnCode_t onExecute(RTC::UniqueId ec_id) override;

private:
  // Why an activation can or cannot start the worker.
  enum class DetectorSetup
  {
    Ready,
    CascadeUnreadable,
    DownscaleInvalid,
  };

  // The work behind the callbacks, in DetectWorker.cpp.
  DetectorSetup initDetector();
  void resetDetectState();
  void startDetectThread();
  void stopDetectThread();
  void readImage();
  platform::KeyOutcome processFrame();
  void publishResult();
  void fadeRememberedBodies();
  void drawBody(const cv::Rect& body, double intensity);
  void stopDetector();

  std::string m_haarcascade;
  float m_downscale{};
  short m_min_object_width{};
  short m_min_object_height{};
  bool m_show_detected_image{};

  RTC::CameraImage m_image;
  RTC::InPort<RTC::CameraImage> m_imageIn;
  // Only its width and height are used: the size of the frame images.
  RTC::CameraImage m_detectedImage;
  RTC::OutPort<RTC::CameraImage> m_detectedImageOut;
  RTC::PointCloud m_position;
  RTC::OutPort<RTC::PointCloud> m_positionOut;
  RTC::TimedShort m_bodies;
  RTC::OutPort<RTC::TimedShort> m_bodiesOut;

  // The newest frame with the detections drawn on it; empty without a frame.
  cv::Mat m_drawImage;
  int m_bodyCount = 0;
  // The last batch's rectangles (search-image pixels), redrawn while they fade.
  std::array<std::optional<cv::Rect>, 10> m_bodyRects;
};

RTC::RTObject_impl* TorsoFinderCreate(RTC::Manager* manager);
void TorsoFinderDelete(RTC::RTObject_impl* component);

extern "C"
{
  void TorsoFinderInit(RTC::Manager* manager);
}
