/*
 * Registers the upper-body detection component with the manager and maps its lifecycle callbacks
 * onto the detection work. onInitialize adds the image in-port and three out-ports, and binds five
 * configuration keys whose defaults repeat the profile's conf.default entries. Activation starts
 * the worker thread only after detector setup reports Ready; deactivation and the destructor stop
 * it. Each periodic execute processes one frame, and a pressed quit key turns into an error
 * return.
 */
#include "TorsoFinder.h"

#include <new>

#include "people_msgs/DetectionBatch.h"

namespace
{
// One key and its value a line.
// clang-format off
const char* const torsofinder_profile[] = {
    "implementation_id", "TorsoFinder",
    "type_name", "TorsoFinder",
    "description", "detection",
    "version", "1.0.0",
    "vendor", "Ostrivane",
    "category", "detectio",
    "activity_type", "PERIODIC",
    "kind", "DataFlowComponent",
    "max_instance", "1",
    "language", "C++",
    "lang_type", "compile",
    "conf.default.haarcascade", "./data/haarcascades/haarcascade_upperbody.xml",
    "conf.default.downscale", "1.2",
    "conf.default.min_object_width", "60",
    "conf.default.min_object_height", "60",
    "conf.default.show_detected_image", "0",
    "conf.__widget__.haarcascade", "text",
    "conf.__widget__.downscale", "text",
    "conf.__widget__.min_object_width", "text",
    "conf.__widget__.min_object_height", "text",
    "conf.__widget__.show_detected_image", "radio",
    "conf.__constraints__.show_detected_image", "(0,1)",
    ""};
// clang-format on
}  // namespace

// Each port keeps a reference to the data member listed just before it; the header declares every
// data member ahead of its port, so the data exists before the port that uses it.
TorsoFinder::TorsoFinder(RTC::Manager* manager)
    : RTC::DataFlowComponentBase(manager),
      m_image(),
      m_imageIn("image", m_image, 64, false, false, 0, 0),
      m_detectedImage(),
      m_detectedImageOut("detectedImage", m_detectedImage),
      m_position(),
      m_positionOut("position", m_position),
      m_bodies(),
      m_bodiesOut("bodies", m_bodies)
{
}

TorsoFinder::~TorsoFinder()
{
  // A component destroyed without deactivation, or left in the error state,
  // still has its worker running.
  stopDetectThread();
}

RTC::ReturnCode_t TorsoFinder::onInitialize()
{
  addInPort("image", m_imageIn);
  addOutPort("detectedImage", m_detectedImageOut);
  addOutPort("position", m_positionOut);
  addOutPort("bodies", m_bodiesOut);

  bindParameter("haarcascade", m_haarcascade, "./data/haarcascades/haarcascade_upperbody.xml");
  bindParameter("downscale", m_downscale, "1.2");
  bindParameter("min_object_width", m_min_object_width, "60");
  bindParameter("min_object_height", m_min_object_height, "60");
  bindParameter("show_detected_image", m_show_detected_image, "0");

  // The position cloud is sized once here to the rectangle corner count, before any cycle writes
  // it.
  m_position.points.length(people_msgs::kRectangleCorners);
  return RTC::RTC_OK;
}

RTC::ReturnCode_t TorsoFinder::onActivated(RTC::UniqueId ec_id)
{
  // Any other setup result, an unreadable cascade or an invalid downscale, fails activation before
  // a worker is started.
  if (initDetector() != DetectorSetup::Ready)
    return RTC::RTC_ERROR;
  startDetectThread();
  return RTC::RTC_OK;
}

RTC::ReturnCode_t TorsoFinder::onDeactivated(RTC::UniqueId ec_id)
{
  stopDetector();
  return RTC::RTC_OK;
}

RTC::ReturnCode_t TorsoFinder::onExecute(RTC::UniqueId ec_id)
{
  // RTC_ERROR sends the component to the error state, where the worker keeps running until the
  // destructor stops it.
  return processFrame() == platform::KeyOutcome::QuitKeyPressed ? RTC::RTC_ERROR : RTC::RTC_OK;
}

RTC::RTObject_impl* TorsoFinderCreate(RTC::Manager* manager)
{
  // With nothrow, a failed allocation gives the manager nullptr instead of an exception.
  return new (std::nothrow) TorsoFinder(manager);
}

void TorsoFinderDelete(RTC::RTObject_impl* component)
{
  delete component;
}

extern "C"
{
  void TorsoFinderInit(RTC::Manager* manager)
  {
    // The profile is read pair by pair up to the empty text that ends the array.
    coil::Properties profile(torsofinder_profile);
    manager->registerFactory(profile, TorsoFinderCreate, TorsoFinderDelete);
  }
}
