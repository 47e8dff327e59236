/*
 * Registers the component and maps its lifecycle onto the worker side. Activation resets the
 * images, takes the thresholds and starts the worker, while deactivation and destruction join it.
 * Each execution cycle passes the newest frame on, publishes any finished mask and polls for q.
 * The profile's defaults match those given to bindParameter.
 */
#include "HueMask.h"

namespace
{
// clang-format off
const char* const huemask_profile[] = {
    "implementation_id", "HueMask",
    "type_name",         "HueMask",
    "description",       "detection",
    "version",           "1.0.0",
    "vendor",            "Ostrivane",
    "category",          "detection",
    "activity_type",     "PERIODIC",
    "kind",              "DataFlowComponent",
    "max_instance",      "1",
    "language",          "C++",
    "lang_type",         "compile",
    "conf.default.show_detected_image", "0",
    "conf.default.minH", "0",
    "conf.default.maxH", "15",
    "conf.default.minS", "50",
    "conf.default.maxS", "255",
    "conf.default.minV", "0",
    "conf.default.maxV", "255",
    "conf.__widget__.show_detected_image", "radio",
    "conf.__widget__.minH", "text",
    "conf.__widget__.maxH", "text",
    "conf.__widget__.minS", "text",
    "conf.__widget__.maxS", "text",
    "conf.__widget__.minV", "text",
    "conf.__widget__.maxV", "text",
    "conf.__constraints__.show_detected_image", "(0,1)",
    "conf.__constraints__.minH", "0<=,255>=",
    "conf.__constraints__.maxH", "0<=,255>=",
    "conf.__constraints__.minS", "0<=,255>=",
    "conf.__constraints__.maxS", "0<=,255>=",
    "conf.__constraints__.minV", "0<=,255>=",
    "conf.__constraints__.maxV", "0<=,255>=",
    ""};
// clang-format on
}  // namespace

// Binds each port to its data variable: readImage drains m_imageIn into m_image, and publishMask
// fills m_detectedImage before writing it.
HueMask::HueMask(RTC::Manager* manager)
    : RTC::DataFlowComponentBase(manager),
      m_image(),
      m_imageIn("image", m_image, 64, false, false, 0, 0),
      m_detectedImage(),
      m_detectedImageOut("detectedImage", m_detectedImage)
{
}

HueMask::~HueMask()
{
  // Joins a worker that may still be running, for instance after a quit key left the component
  // without a deactivation.
  stopDetectThread();
}

RTC::ReturnCode_t HueMask::onInitialize()
{
  addInPort("image", m_imageIn);
  addOutPort("detectedImage", m_detectedImageOut);

  bindParameter("show_detected_image", m_show_detected_image, "0");
  bindParameter("minH", m_minH, "0");
  bindParameter("maxH", m_maxH, "15");
  bindParameter("minS", m_minS, "50");
  bindParameter("maxS", m_maxS, "255");
  bindParameter("minV", m_minV, "0");
  bindParameter("maxV", m_maxV, "255");
  return RTC::RTC_OK;
}

RTC::ReturnCode_t HueMask::onActivated(RTC::UniqueId ec_id)
{
  // initDetectImages first stops any earlier worker and clears the shared frame; copyThresholds
  // must come before startDetectThread, because the worker reads the thresholds without a lock.
  initDetectImages();
  copyThresholds();
  startDetectThread();
  return RTC::RTC_OK;
}

RTC::ReturnCode_t HueMask::onDeactivated(RTC::UniqueId ec_id)
{
  stopDetectThread();
  return RTC::RTC_OK;
}

RTC::ReturnCode_t HueMask::onExecute(RTC::UniqueId ec_id)
{
  // Pressing q becomes an error return, and the worker keeps running until the next activation or
  // the destructor stops it.
  return processFrame() == platform::KeyOutcome::QuitKeyPressed ? RTC::RTC_ERROR : RTC::RTC_OK;
}

RTC::RTObject_impl* HueMaskCreate(RTC::Manager* manager)
{
  return new HueMask(manager);
}

void HueMaskDelete(RTC::RTObject_impl* component)
{
  delete component;
}

extern "C"
{
  void HueMaskInit(RTC::Manager* manager)
  {
    coil::Properties profile(huemask_profile);
    manager->registerFactory(profile, HueMaskCreate, HueMaskDelete);
  }
}
