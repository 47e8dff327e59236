/*
 * Runs the human estimation component. Each periodic onExecute runs one estimateHumans cycle: it
 * resets the candidate table, reads the newest inputs into m_inputs, draws the fusion view and
 * ages the held inputs. It then builds candidates, adds skin and scan evidence, reports the
 * candidates and publishes the accepted ones, sends the skin image out as DetectedImage, and
 * finally shows the view and polls the keyboard. The pairing and skin limits are read from the
 * bound parameters on every cycle, so a changed setting takes effect on the next cycle.
 */
#include "PresenceFusion.h"

#include <string>

#include "FusionDisplay.h"
#include "people_msgs/CameraFrame.h"
#include "rtm/Timestamp.h"

namespace
{
// clang-format off
const char* const presencefusion_profile[] = {
    "implementation_id", "PresenceFusion",
    "type_name",         "PresenceFusion",
    "description",       "estimate",
    "version",           "1.0.0",
    "vendor",            "Ostrivane",
    "category",          "estimate",
    "activity_type",     "PERIODIC",
    "kind",              "DataFlowComponent",
    "max_instance",      "1",
    "language",          "C++",
    "lang_type",         "compile",
    "conf.default.Use_Face_data", "1",
    "conf.default.Use_Torso_data", "1",
    "conf.default.Use_Skin_data", "1",
    "conf.default.Use_Segment_data", "1",
    "conf.default.show_detected_image", "1",
    "conf.default.FB_para_width", "50",
    "conf.default.FB_para_height", "100",
    "conf.default.FS_para_rate", "0.2",
    "conf.default.BS_para_rate", "0.2",
    "conf.default.human_reliability", "2",
    "conf.default.camera_view_angle_x", "110",
    "conf.default.camera_view_angle_y", "70",
    "conf.default.camera_height", "1160",
    "conf.default.RangeDevice_Position_H", "240",
    "conf.default.RangeDevice_Position_D", "60",
    "conf.__widget__.Use_Face_data", "radio",
    "conf.__widget__.Use_Torso_data", "radio",
    "conf.__widget__.Use_Skin_data", "radio",
    "conf.__widget__.Use_Segment_data", "radio",
    "conf.__widget__.show_detected_image", "radio",
    "conf.__widget__.FB_para_width", "text",
    "conf.__widget__.FB_para_height", "text",
    "conf.__widget__.FS_para_rate", "text",
    "conf.__widget__.BS_para_rate", "text",
    "conf.__widget__.human_reliability", "text",
    "conf.__widget__.camera_view_angle_x", "text",
    "conf.__widget__.camera_view_angle_y", "text",
    "conf.__widget__.camera_height", "text",
    "conf.__widget__.RangeDevice_Position_H", "text",
    "conf.__widget__.RangeDevice_Position_D", "text",
    "conf.__constraints__.Use_Face_data", "(1,0)",
    "conf.__constraints__.Use_Torso_data", "(1,0)",
    "conf.__constraints__.Use_Skin_data", "(1,0)",
    "conf.__constraints__.Use_Segment_data", "(1,0)",
    "conf.__constraints__.show_detected_image", "(1.0)",
    ""};
// clang-format on

const char* const kAcceptedMark = "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";
}  // namespace

// Here the ports are only constructed; onInitialize registers them and binds the parameters.
PresenceFusion::PresenceFusion(RTC::Manager* manager)
    : RTC::DataFlowComponentBase(manager),
      m_Faces(),
      m_FacesIn("Faces", m_Faces, 64, false, false, 0, 0),
      m_Torsos(),
      m_TorsosIn("Torsos", m_Torsos, 64, false, false, 0, 0),
      m_Skin(),
      m_SkinIn("Skin", m_Skin, 64, false, false, 0, 0),
      m_Segments(),
      m_SegmentsIn("Segments", m_Segments, 64, false, false, 0, 0),
      m_OriginalImage(),
      m_OriginalImageIn("OriginalImage", m_OriginalImage, 64, false, false, 0, 0),
      m_DetectedImage(),
      m_DetectedImageOut("DetectedImage", m_DetectedImage),
      m_HumanCount(),
      m_HumanCountOut("HumanCount", m_HumanCount),
      m_TargetPoint(),
      m_TargetPointOut("TargetPoint", m_TargetPoint),
      m_Human(),
      m_HumanOut("Human", m_Human)
{
}

PresenceFusion::~PresenceFusion() = default;

RTC::ReturnCode_t PresenceFusion::onInitialize()
{
  // Hands the held inputs the instance name that the runtime has assigned.
  m_inputs.nameInstance(getInstanceName());
  addInPort("Faces", m_FacesIn);
  addInPort("Torsos", m_TorsosIn);
  addInPort("Skin", m_SkinIn);
  addInPort("Segments", m_SegmentsIn);
  addInPort("OriginalImage", m_OriginalImageIn);

  addOutPort("DetectedImage", m_DetectedImageOut);
  addOutPort("HumanCount", m_HumanCountOut);
  addOutPort("TargetPoint", m_TargetPointOut);
  addOutPort("Human", m_HumanOut);

  bindParameter("Use_Face_data", m_Use_Face_data, "1");
  bindParameter("Use_Torso_data", m_Use_Torso_data, "1");
  bindParameter("Use_Skin_data", m_Use_Skin_data, "1");
  bindParameter("Use_Segment_data", m_Use_Segment_data, "1");
  bindParameter("show_detected_image", m_show_detected_image, "1");
  bindParameter("FB_para_width", m_FB_para_width, "50");
  bindParameter("FB_para_height", m_FB_para_height, "100");
  bindParameter("FS_para_rate", m_FS_para_rate, "0.2");
  bindParameter("BS_para_rate", m_BS_para_rate, "0.2");
  bindParameter("human_reliability", m_human_reliability, "2");
  bindParameter("camera_view_angle_x", m_camera_view_angle_x, "110");
  bindParameter("camera_view_angle_y", m_camera_view_angle_y, "70");
  bindParameter("camera_height", m_camera_height, "1160");
  bindParameter("RangeDevice_Position_H", m_RangeDevice_Position_H, "240");
  bindParameter("RangeDevice_Position_D", m_RangeDevice_Position_D, "60");

  // Until the first scan arrives every step reads as "no reading".
  m_Segments.ranges.length(fusion::kScanSteps);
  for (CORBA::ULong i = 0; i < m_Segments.ranges.length(); ++i)
    m_Segments.ranges[i] = 0.0;
  return RTC::RTC_OK;
}

RTC::ReturnCode_t PresenceFusion::onActivated(RTC::UniqueId)
{
  return RTC::RTC_OK;
}

RTC::ReturnCode_t PresenceFusion::onDeactivated(RTC::UniqueId)
{
  return RTC::RTC_OK;
}

RTC::ReturnCode_t PresenceFusion::onExecute(RTC::UniqueId)
{
  // Returning RTC_ERROR from onExecute sends the component to its error state; this is how the
  // quit key stops the cycles.
  return estimateHumans() == platform::KeyOutcome::QuitKeyPressed ? RTC::RTC_ERROR : RTC::RTC_OK;
}

platform::KeyOutcome PresenceFusion::estimateHumans()
{
  // Reset comes first because makeCandidates overwrites only the rectangles it fills, and rateSkin
  // reads a zero bodyRect as "face alone".
  for (fusion::HumanCandidate& candidate : m_candidates)
    candidate.reset();
  readInputs();
  // The view is drawn before makeCandidates clears the detections it takes out of m_inputs' slots.
  fusion::composeFusionView(m_inputs, m_Segments.ranges, m_faceCount, m_torsoCount);
  m_inputs.age();

  // Field order follows EvidenceLimits: pair width, pair height, face skin rate, body skin rate.
  const fusion::EvidenceLimits limits{m_FB_para_width, m_FB_para_height, m_FS_para_rate,
                                      m_BS_para_rate};
  const int count =
      fusion::makeCandidates(m_inputs.faces.current, m_faceCount, m_inputs.bodies.current,
                             m_torsoCount, limits, m_candidates);
  // Without a held skin image, FS and BS stay at the 0 set by reset.
  if (m_inputs.skinHeld())
    fusion::rateSkin(m_candidates, count, m_inputs.skin(), limits);
  fusion::locateCandidates(m_candidates, count, m_inputs.segments(), m_Segments.ranges);
  reportHumans(count);

  publishDetectedImage();
  return fusion::showFusionView(*m_surroundings, m_inputs.frame());
}

void PresenceFusion::readInputs()
{
  if (fusion::readLatest(m_OriginalImageIn))
    m_inputs.takeFrame(m_OriginalImage);
  if (fusion::readLatest(m_SkinIn))
    m_inputs.takeSkin(m_Skin);
  // The counts returned here bound how many slots makeCandidates looks at this cycle.
  m_faceCount = fusion::readDetections(m_FacesIn, m_Faces, m_inputs.faces);
  m_torsoCount = fusion::readDetections(m_TorsosIn, m_Torsos, m_inputs.bodies);
  if (fusion::readLatest(m_SegmentsIn))
    m_inputs.takeScan(m_Segments.ranges);
}

void PresenceFusion::reportHumans(int count)
{
  // With no candidates the console is not cleared, so the last report stays on screen.
  if (count == 0)
    return;
  m_surroundings->clearConsole();
  std::ostream& console = m_surroundings->console();
  for (int k = 0; k < count; ++k)
  {
    const fusion::HumanCandidate& candidate = m_candidates[k];
    // Every line is headed by this cycle's candidate count, not by the candidate's index.
    console << "human[" << count << "]:FB=" << candidate.FB << ",FS=" << candidate.FS
            << ",FL=" << candidate.FL << ",BS=" << candidate.BS << ",BL=" << candidate.BL
            << std::endl;
    // Accepted means that at least two of the five flags are 1, for example a paired face and body
    // with skin in the face.
    if (!candidate.accepted())
      continue;
    console << kAcceptedMark << std::endl;
    // For a body-alone candidate the face rectangle is all zero, so (0,0) is sent as the target
    // point.
    const cv::Point2d face = fusion::centreOf(candidate.faceRect);
    m_TargetPoint.data.x = face.x;
    m_TargetPoint.data.y = face.y;
    // The pose is all zero when neither centre was located on the scan.
    m_Human = candidate.humanPose;
    const RTC::Point3D& position = m_Human.data.position;
    console << "x=" << position.x << ",y=" << position.y << ",z=" << position.z << std::endl;
    RTC::setTimestamp(m_TargetPoint);
    RTC::setTimestamp(m_Human);
    // Each accepted candidate writes its own sample, so several can go out in one cycle, and
    // m_Human is left holding the last one.
    m_TargetPointOut.write();
    m_HumanOut.write();
  }
}

void PresenceFusion::publishDetectedImage()
{
  if (!m_inputs.skinHeld())
    return;
  // DetectedImage carries the held skin image, sent only while one is held.
  people_msgs::fillFrame(m_inputs.skin(), m_DetectedImage);
  m_DetectedImageOut.write();
}

namespace
{
RTC::RTObject_impl* PresenceFusionCreate(RTC::Manager* manager)
{
  return new PresenceFusion(manager);
}

void PresenceFusionDelete(RTC::RTObject_impl* component)
{
  delete component;
}
}  // namespace

extern "C"
{
  // Registers the factory under the profile above, whose defaults match the ones bound in
  // onInitialize.
  void PresenceFusionInit(RTC::Manager* manager)
  {
    coil::Properties profile(presencefusion_profile);
    manager->registerFactory(profile, PresenceFusionCreate, PresenceFusionDelete);
  }
}
