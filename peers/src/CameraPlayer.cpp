// Camera stand-in: plays frames from image files or a video as 640 x 480
// BGR camera frames on "image".

#include <string>

#include "CameraFrames.h"
#include "Pacer.h"
#include "PeerModule.h"
#include "rtm/DataFlowComponentBase.h"
#include "rtm/DataOutPort.h"
#include "rtm/FaultReport.h"

namespace
{
// One key and its value a line.
// clang-format off
const char* const kDefaults[] = {
    "source", "",
    "frames_per_second", "10",
    "loop", "1",
    "",
};
// clang-format on

class CameraPlayer : public RTC::DataFlowComponentBase
{
public:
  // m_image is declared before m_imageOut, so it exists when the port is bound to it; every write
  // sends what m_image holds at that moment.
  explicit CameraPlayer(RTC::Manager* manager)
      : RTC::DataFlowComponentBase(manager), m_image(), m_imageOut("image", m_image)
  {
  }

  RTC::ReturnCode_t onInitialize() override
  {
    addOutPort("image", m_imageOut);
    bindParameter("source", m_source, "");
    bindParameter("frames_per_second", m_framesPerSecond, "10");
    bindParameter("loop", m_loop, "1");
    return RTC::RTC_OK;
  }

  // The source is opened again at each activation, so a changed source parameter takes effect
  // then; a source that cannot be opened reports a fault and refuses activation.
  RTC::ReturnCode_t onActivated(RTC::UniqueId) override
  {
    std::string why;
    if (!m_frames.open(m_source, why))
    {
      RTC::reportFault(getInstanceName(), why + " (source \"" + m_source + "\")");
      return RTC::RTC_ERROR;
    }
    // A restarted pacer makes the first execution after activation publish at once.
    m_pacer.restart();
    return RTC::RTC_OK;
  }

  RTC::ReturnCode_t onExecute(RTC::UniqueId) override
  {
    cv::Mat frame;
    // next is asked only when a frame is due, so frames advance at frames_per_second and not at
    // the execution context's rate.
    if (m_pacer.due(m_framesPerSecond) && m_frames.next(frame, m_loop))
    {
      peers::toCameraImage(frame, m_image);
      m_imageOut.write();
    }
    return RTC::RTC_OK;
  }

private:
  std::string m_source;
  double m_framesPerSecond = 0;
  bool m_loop = true;
  RTC::CameraImage m_image;
  RTC::OutPort<RTC::CameraImage> m_imageOut;
  peers::FrameSource m_frames;
  peers::Pacer m_pacer;
};
}  // namespace

// extern "C" keeps the name unmangled, so it can be looked up by that text in the loaded library.
extern "C" void CameraPlayerInit(RTC::Manager* manager)
{
  peers::registerPeer<CameraPlayer>(manager, "CameraPlayer",
                                    "plays image or video files as camera frames", kDefaults);
}
