/*
 * Builds camera frames from OpenCV images and turns published masks back into images, so tests can
 * compare them pixel by pixel. A frame's pixels are rows packed without gaps, three bytes per
 * pixel.
 */
#include "Frames.h"

#include <opencv2/imgproc.hpp>

#include <cstring>

#include "HsvMask.h"

cv::Mat uniformImage(const cv::Vec3b& colour, int width, int height)
{
  return cv::Mat(height, width, CV_8UC3, cv::Scalar(colour[0], colour[1], colour[2]));
}

RTC::CameraImage frameOf(const cv::Mat& image)
{
  RTC::CameraImage frame{};
  frame.width = static_cast<CORBA::UShort>(image.cols);
  frame.height = static_cast<CORBA::UShort>(image.rows);
  // A view into a larger image has gaps between its rows, so it is cloned into one block before
  // the single memcpy.
  const cv::Mat continuous = image.isContinuous() ? image : image.clone();
  const size_t bytes = continuous.total() * continuous.elemSize();
  frame.pixels.length(static_cast<CORBA::ULong>(bytes));
  if (bytes > 0)
    std::memcpy(frame.pixels.get_buffer(), continuous.data, bytes);
  return frame;
}

RTC::CameraImage uniformFrame(const cv::Vec3b& colour, int width, int height)
{
  return frameOf(uniformImage(colour, width, height));
}

cv::Vec3b hsvOf(const cv::Vec3b& colour)
{
  cv::Mat pixel(1, 1, CV_8UC3, cv::Scalar(colour[0], colour[1], colour[2]));
  cv::Mat hsv;
  cv::cvtColor(pixel, hsv, cv::COLOR_BGR2HSV);
  return hsv.at<cv::Vec3b>(0, 0);
}

cv::Mat imageOf(const RTC::CameraImage& mask)
{
  // The product is taken in unsigned long long so it cannot wrap: 65535 x 65535 claims 12884508675
  // bytes, which no 32-bit length can equal, and 640 x 480 needs 921600.
  if (mask.pixels.length() != 3ULL * mask.width * mask.height || mask.pixels.length() == 0)
    return cv::Mat();
  cv::Mat image(mask.height, mask.width, CV_8UC3);
  std::memcpy(image.data, mask.pixels.get_buffer(), mask.pixels.length());
  return image;
}

cv::Mat uniformMask(bool skin, int width, int height)
{
  return uniformImage(skin ? hue_mask::kSkinColour : hue_mask::kOtherColour, width, height);
}

int differingPixels(const cv::Mat& actual, const cv::Mat& expected)
{
  if (actual.size() != expected.size() || actual.type() != expected.type())
    return static_cast<int>(expected.total());
  cv::Mat difference;
  cv::absdiff(actual, expected, difference);
  cv::Mat perPixel;
  // Sums the three channel differences into one channel; since absdiff gives no negative values, a
  // sum is zero only where all channels agree.
  cv::transform(difference, perPixel, cv::Matx13f(1, 1, 1));
  return cv::countNonZero(perPixel);
}
