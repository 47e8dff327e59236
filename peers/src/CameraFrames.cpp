/*
 * Turns image or video files into 640 x 480 BGR frames and packs such a frame into a camera
 * message. open works out the kind of source and reads ahead enough to know that a frame exists.
 * next then hands out frames from the stored stills, from the video frame read at open, or from
 * the video itself. Every frame passes through toFrameSize on its way in.
 */
#include "CameraFrames.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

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
  // A clone gives the stored frame its own pixels even when bgr still shares the caller's image.
  if (bgr.cols == people_msgs::kFrameWidth && bgr.rows == people_msgs::kFrameHeight)
    return bgr.clone();
  cv::Mat resized;
  // INTER_AREA averages the source pixels under each output pixel, which suits shrinking.
  cv::resize(bgr, resized, cv::Size(people_msgs::kFrameWidth, people_msgs::kFrameHeight), 0, 0,
             cv::INTER_AREA);
  return resized;
}
}  // namespace

bool FrameSource::open(const std::string& source, std::string& why)
{
  // Each open starts from nothing and drops whatever an earlier source left.
  m_images.clear();
  m_nextImage = 0;
  m_video.release();
  m_firstVideoFrame.release();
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
    // A file that a video reader opens may still yield no frame. FFmpeg
    // reads video files; the other back ends, tried in turn, would look for
    // cameras too.
    cv::Mat first;
    if (m_video.open(files[0], cv::CAP_FFMPEG) && m_video.read(first))
    {
      m_videoPath = files[0];
      m_firstVideoFrame = toFrameSize(first);
      return true;
    }
    m_video.release();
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
    // With three stills and loop unset, the frames come out as 0, 1 and 2, and every later call
    // returns false.
    if (m_nextImage == m_images.size())
    {
      if (!loop)
        return false;
      m_nextImage = 0;
    }
    frame = m_images[m_nextImage++];
    return true;
  }
  if (!m_firstVideoFrame.empty())
  {
    frame = m_firstVideoFrame;
    m_firstVideoFrame.release();
    return true;
  }
  cv::Mat raw;
  if (!m_video.read(raw))
  {
    // At the end of the video, a loop reopens the file and reads its first frame again.
    if (!loop || !m_video.open(m_videoPath) || !m_video.read(raw))
      return false;
  }
  frame = toFrameSize(raw);
  return true;
}

void toCameraImage(const cv::Mat& bgr, RTC::CameraImage& image)
{
  people_msgs::fillFrame(bgr, image);
  image.bpp = 24;
  image.format = "bgr8";
}
}  // namespace peers
