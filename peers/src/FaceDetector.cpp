// Face-detector stand-in: finds faces in camera frames with OpenCV's frontal
// face cascade and writes them on "faces" as detection rectangles, the faces
// of one frame back to back with one time stamp. A frame seen again (a
// camera looping over stills) gives the faces found in it before.

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <sstream>

#include "CameraFrames.h"
#include "PeerModule.h"
#include "SearchMemo.h"
#include "people_msgs/DetectionBatch.h"
#include "rtm/DataFlowComponentBase.h"
#include "rtm/DataInPort.h"
#include "rtm/DataOutPort.h"
#include "rtm/FaultReport.h"

namespace
{
// One key and its value a line.
// clang-format off
const char* const kDefaults[] = {
    "cascade", "/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml",
    "scale_factor", "1.1",
    "min_neighbors", "3",
    "min_size", "20",
    "",
};
// clang-format on

// Enough for a camera looping over a few stills; about 1 MB each.
const size_t kRememberedFrames = 8;

class FaceDetector : public RTC::DataFlowComponentBase
{
public:
  // The ports are bound to m_image and m_faces, which are declared, and so built, before them; the
  // memo keeps the results of up to eight frames.
  explicit FaceDetector(RTC::Manager* manager)
      : RTC::DataFlowComponentBase(manager),
        m_image(),
        m_imageIn("image", m_image),
        m_faces(),
        m_facesOut("faces", m_faces),
        m_memo(kRememberedFrames)
  {
  }

  RTC::ReturnCode_t onInitialize() override
  {
    addInPort("image", m_imageIn);
    addOutPort("faces", m_facesOut);
    bindParameter("cascade", m_cascadePath,
                  "/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml");
    bindParameter("scale_factor", m_scaleFactor, "1.1");
    bindParameter("min_neighbors", m_minNeighbors, "3");
    bindParameter("min_size", m_minSize, "20");
    return RTC::RTC_OK;
  }

  RTC::ReturnCode_t onActivated(RTC::UniqueId) override
  {
    // The cascade is loaded at each activation, so a new cascade path takes effect then; a file
    // that does not load refuses activation.
    if (!m_cascade.load(m_cascadePath))
    {
      RTC::reportFault(getInstanceName(), "cannot load the cascade " + m_cascadePath);
      return RTC::RTC_ERROR;
    }
    // Another cascade may have been loaded.
    m_memo.forget();
    return RTC::RTC_OK;
  }

  RTC::ReturnCode_t onExecute(RTC::UniqueId) override
  {
    if (!m_imageIn.isNew())
      return RTC::RTC_OK;
    // Draining the buffer leaves m_image holding the newest frame, so a detector slower than its
    // camera searches only the latest frame.
    while (!m_imageIn.isEmpty())
      m_imageIn.read();
    const people_msgs::FrameView frame(m_image);
    // A frame whose bytes do not match its size is reported and skipped, and the component stays
    // active.
    if (!frame.whole())
    {
      RTC::reportFault(getInstanceName(),
                       "frame skipped: a frame of " + std::to_string(m_image.width) + " x " +
                           std::to_string(m_image.height) + " holds " +
                           std::to_string(m_image.pixels.length()) + " bytes, not " +
                           std::to_string(frame.expectedBytes()));
      return RTC::RTC_OK;
    }
    // The memo returns the remembered faces when the same pixels were searched under the same
    // settings text; otherwise detect runs and its result is remembered.
    publish(m_memo.find(frame.image(), searchSettings(),
                        [this](const cv::Mat& f) { return detect(f); }));
    return RTC::RTC_OK;
  }

private:
  std::string searchSettings() const
  {
    std::ostringstream text;
    // hexfloat writes each double exactly, so scale factors that print alike at six digits, such
    // as 1.1 and 1.1000001, still give different texts.
    text << std::hexfloat << m_scaleFactor << " " << m_minNeighbors << " " << m_minSize;
    return text.str();
  }

  std::vector<cv::Rect> detect(const cv::Mat& frame)
  {
    cv::Mat grey;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    cv::equalizeHist(grey, grey);
    std::vector<cv::Rect> faces;
    // Settings that detectMultiScale cannot use, a scale factor of 1 or less or a negative count
    // or size, give no faces and no call.
    if (m_scaleFactor > 1.0 && m_minNeighbors >= 0 && m_minSize >= 0)
      m_cascade.detectMultiScale(grey, faces, m_scaleFactor, m_minNeighbors, 0,
                                 cv::Size(m_minSize, m_minSize));
    return faces;
  }

  void publish(const std::vector<cv::Rect>& faces)
  {
    // A frame without faces writes nothing, so no batch appears for it.
    if (faces.empty())
      return;
    // The stamp is set once, before the loop, so every rectangle of this frame carries the same
    // seconds and readers see them as one batch.
    RTC::setTimestamp(m_faces);
    for (const cv::Rect& face : faces)
    {
      // The right and bottom corner lies past the face: a face at x 100 with width 50 gives left
      // 100 and right 150.
      people_msgs::setRectangle(m_faces, {static_cast<double>(face.x), static_cast<double>(face.y),
                                          static_cast<double>(face.x + face.width),
                                          static_cast<double>(face.y + face.height)});
      m_facesOut.write();
    }
  }

  std::string m_cascadePath;
  double m_scaleFactor = 1.1;
  int m_minNeighbors = 3;
  int m_minSize = 20;
  RTC::CameraImage m_image;
  RTC::InPort<RTC::CameraImage> m_imageIn;
  RTC::PointCloud m_faces;
  RTC::OutPort<RTC::PointCloud> m_facesOut;
  cv::CascadeClassifier m_cascade;
  peers::SearchMemo m_memo;
};
}  // namespace

extern "C" void FaceDetectorInit(RTC::Manager* manager)
{
  peers::registerPeer<FaceDetector>(manager, "FaceDetector", "finds frontal faces in camera frames",
                                    kDefaults);
}
