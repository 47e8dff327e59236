// The camera frame on the wire: width x height pixels of 3 bytes, blue,
// green, red, rows from the top, and its view as an OpenCV image.
#pragma once

#include <cstddef>

#include <opencv2/core.hpp>

#include "rtm/idl/InterfaceDataTypesSkel.h"

namespace people_msgs
{
// The frame every camera image shares.
constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 480;

// How a frame's pixel bytes compare with what its width and height need.
enum class FrameBytes
{
  Exact,
  Missing,
  Surplus,
};

// A received frame, checked once. The image shares the message's bytes, so
// it lives no longer than the message and its pixels are not to be changed.
class FrameView
{
public:
  explicit FrameView(const RTC::CameraImage& frame);

  // width x height x 3.
  std::size_t expectedBytes() const { return m_expectedBytes; }
  FrameBytes bytes() const { return m_bytes; }
  bool hasArea() const { return m_hasArea; }
  // Area, and exactly the bytes it needs.
  bool whole() const { return m_hasArea && m_bytes == FrameBytes::Exact; }
  // The frame's rows; surplus bytes after them are left out. Empty without
  // area or with bytes missing.
  const cv::Mat& image() const { return m_image; }

private:
  std::size_t m_expectedBytes;
  FrameBytes m_bytes;
  bool m_hasArea;
  cv::Mat m_image;
};

// Gives frame the size and the pixels of an 8-bit, 3-channel image; the
// other fields are left alone.
void fillFrame(const cv::Mat& bgr, RTC::CameraImage& frame);
}  // namespace people_msgs
