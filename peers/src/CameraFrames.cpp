#include "CameraFrames.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>

#include "coil/stringutil.h"

namespace peers
{
namespace
{
cv::Mat toFrameSize(const cv::Mat& image)
{
  cv::Mat bgr;
  if (image.channels() == 1)
    cv::cvtColor(image, bgr, cv::COLOR_GRAY2BGR);
  else if (image.channels() == 4)
    cv::cvtColor(image, bgr, cv::COLOR_BGRA2BGR);
  else
    bgr = image;
  if (bgr.cols == kFrameWidth && bgr.rows == kFrameHeight)
    return bgr.clone();
  cv::Mat resized;
  cv::resize(bgr, resized, cv::Size(kFrameWidth, kFrameHeight), 0, 0, cv::INTER_AREA);
  return resized;
}
}  // namespace

bool FrameSource::open(const std::string& source, std::string& why)
{
  m_images.clear();
  m_nextImage = 0;
  m_video.release();
  const std::vector<std::string> files = coil::split(source, ',');
  if (files.empty())
  {
    why = "no source given";
    return false;
  }
  if (files.size() == 1)
  {
    cv::Mat single = cv::imread(files[0], cv::IMREAD_COLOR);
    if (!single.empty())
    {
      m_images.push_back(toFrameSize(single));
      return true;
    }
    if (m_video.open(files[0]))
    {
      m_videoPath = files[0];
      return true;
    }
    why = "cannot read " + files[0] + " as an image or a video";
    return false;
  }
  for (const std::string& file : files)
  {
    cv::Mat image = cv::imread(file, cv::IMREAD_COLOR);
    if (image.empty())
    {
      why = "cannot read image " + file;
      return false;
    }
    m_images.push_back(toFrameSize(image));
  }
  return true;
}

bool FrameSource::next(cv::Mat& frame, bool loop)
{
  if (!m_images.empty())
  {
    if (m_nextImage == m_images.size())
    {
      if (!loop)
        return false;
      m_nextImage = 0;
    }
    frame = m_images[m_nextImage++];
    return true;
  }
  cv::Mat raw;
  if (!m_video.read(raw))
  {
    if (!loop || !m_video.open(m_videoPath) || !m_video.read(raw))
      return false;
  }
  frame = toFrameSize(raw);
  return true;
}

void toCameraImage(const cv::Mat& bgr, RTC::CameraImage& image)
{
  image.width = static_cast<CORBA::UShort>(bgr.cols);
  image.height = static_cast<CORBA::UShort>(bgr.rows);
  image.bpp = 24;
  image.format = "bgr8";
  const size_t rowBytes = static_cast<size_t>(bgr.cols) * 3;
  image.pixels.length(static_cast<CORBA::ULong>(rowBytes * bgr.rows));
  for (int row = 0; row < bgr.rows; ++row)
    std::memcpy(image.pixels.get_buffer() + row * rowBytes, bgr.ptr(row), rowBytes);
}

bool viewCameraImage(const RTC::CameraImage& image, cv::Mat& bgr, std::string& why)
{
  const size_t expected = static_cast<size_t>(image.width) * image.height * 3;
  if (image.width == 0 || image.height == 0 || image.pixels.length() != expected)
  {
    why = "a frame of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
          " holds " + std::to_string(image.pixels.length()) + " bytes, not " + std::to_string(expected);
    return false;
  }
  bgr = cv::Mat(image.height, image.width, CV_8UC3,
                const_cast<CORBA::Octet*>(image.pixels.get_buffer()));
  return true;
}
}  // namespace peers
