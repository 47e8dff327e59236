/*
 * Checks a received camera frame against its size and wraps its pixels as an OpenCV image without
 * copying; fills an outgoing frame from an image row by row.
 */
#include "people_msgs/CameraFrame.h"

#include <cstring>

namespace people_msgs
{
namespace
{
FrameBytes compareBytes(std::size_t received, std::size_t expected)
{
  if (received < expected)
    return FrameBytes::Missing;
  return received == expected ? FrameBytes::Exact : FrameBytes::Surplus;
}
}  // namespace

FrameView::FrameView(const RTC::CameraImage& frame)
    : m_expectedBytes(static_cast<std::size_t>(frame.width) * frame.height * 3),
      m_bytes(compareBytes(frame.pixels.length(), m_expectedBytes)),
      m_hasArea(frame.width != 0 && frame.height != 0)
{
  if (m_hasArea && m_bytes != FrameBytes::Missing)
    m_image = cv::Mat(frame.height, frame.width, CV_8UC3,
                      const_cast<CORBA::Octet*>(frame.pixels.get_buffer()));
}

void fillFrame(const cv::Mat& bgr, RTC::CameraImage& frame)
{
  CV_Assert(bgr.empty() || bgr.type() == CV_8UC3);
  frame.width = static_cast<CORBA::UShort>(bgr.cols);
  frame.height = static_cast<CORBA::UShort>(bgr.rows);
  const std::size_t rowBytes = static_cast<std::size_t>(bgr.cols) * 3;
  frame.pixels.length(static_cast<CORBA::ULong>(rowBytes * bgr.rows));
  // Copying one row at a time skips any padding between the image's rows.
  for (int row = 0; row < bgr.rows; ++row)
    std::memcpy(frame.pixels.get_buffer() + row * rowBytes, bgr.ptr(row), rowBytes);
}
}  // namespace people_msgs
