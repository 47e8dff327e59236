// Camera frames for the camera stand-in and the face detector: frames from
// image or video files, and their form on the wire.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include <string>
#include <vector>

#include "people_msgs/CameraFrame.h"
#include "rtm/idl/InterfaceDataTypesSkel.h"

namespace peers
{
// Frames from a comma-separated list of image files, or from one video file,
// each made 640 x 480 BGR. A source that yields no frame is refused at open.
class FrameSource
{
public:
  bool open(const std::string& source, std::string& why);
  // The next frame; after the last one, the first again when loop is set.
  // False when there is no further frame.
  bool next(cv::Mat& frame, bool loop);

private:
  std::vector<cv::Mat> m_images;
  size_t m_nextImage = 0;
  cv::VideoCapture m_video;
  // Read at open, to know the video has one; given out first.
  cv::Mat m_firstVideoFrame;
  std::string m_videoPath;
};

// 640 x 480, 3 bytes a pixel, blue-green-red, rows from the top.
void toCameraImage(const cv::Mat& bgr, RTC::CameraImage& image);
}  // namespace peers
