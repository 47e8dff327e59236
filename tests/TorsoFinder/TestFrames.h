// The test frames, what they show, and the corners of bodies in frame pixels.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "rtm/idl/ExtendedDataTypesSkel.h"
#include "rtm/idl/InterfaceDataTypesSkel.h"

namespace torso_test
{
const float kDefaultDownscale = 1.2f;

inline cv::Mat loadFrame(const std::string& name)
{
  cv::Mat frame = cv::imread(std::string(SCENE_DIR) + "/" + name, cv::IMREAD_COLOR);
  EXPECT_FALSE(frame.empty()) << "cannot read " << name;
  return frame;
}

inline RTC::CameraImage toCameraImage(const cv::Mat& frame)
{
  RTC::CameraImage image{};
  image.width = static_cast<CORBA::UShort>(frame.cols);
  image.height = static_cast<CORBA::UShort>(frame.rows);
  image.bpp = 24;
  const size_t bytes = frame.total() * frame.elemSize();
  image.pixels.length(static_cast<CORBA::ULong>(bytes));
  std::memcpy(image.pixels.get_buffer(), frame.data, bytes);
  return image;
}

// A body's frame-pixel corners, as the component publishes them.
struct Corners
{
  double left, top, right, bottom;
};

inline Corners cornersOf(const RTC::PointCloud& message)
{
  return {message.points[0].point.x, message.points[0].point.y, message.points[1].point.x,
          message.points[1].point.y};
}

// The frame-pixel corners of a search-image rectangle at the default downscale.
inline Corners frameCorners(const cv::Rect& searchRect)
{
  const double d = kDefaultDownscale;
  return {searchRect.x * d, searchRect.y * d, (searchRect.x + searchRect.width) * d,
          (searchRect.y + searchRect.height) * d};
}

// Where the README of the test frames places the one body of each, in
// search-image pixels; detectors of other builds may move it a little.
const cv::Rect kBody544(113, 244, 82, 67);
const cv::Rect kBody549(98, 235, 79, 64);

struct FrameCase
{
  const char* file;
  cv::Rect body;
};
inline const auto kTestFrames =
    ::testing::Values(FrameCase{"vtest_544.png", kBody544}, FrameCase{"vtest_549.png", kBody549});

// Names the test of a frame after its file: vtest_544.png's is vtest_544.
struct FrameName
{
  std::string operator()(const ::testing::TestParamInfo<FrameCase>& info) const
  {
    const std::string file = info.param.file;
    return file.substr(0, file.find('.'));
  }
};

// frame in the lower right of a black frame larger by offset.
inline cv::Mat placedInLargerFrame(const cv::Mat& frame, cv::Point offset)
{
  cv::Mat larger(frame.rows + offset.y, frame.cols + offset.x, CV_8UC3, cv::Scalar(0, 0, 0));
  frame.copyTo(larger(cv::Rect(offset, frame.size())));
  return larger;
}

inline Corners shifted(const Corners& corners, cv::Point offset)
{
  return {corners.left + offset.x, corners.top + offset.y, corners.right + offset.x,
          corners.bottom + offset.y};
}

inline bool isNear(const Corners& found, const Corners& expected)
{
  const double tolerance = 12.0;  // frame pixels
  return std::abs(found.left - expected.left) <= tolerance &&
         std::abs(found.top - expected.top) <= tolerance &&
         std::abs(found.right - expected.right) <= tolerance &&
         std::abs(found.bottom - expected.bottom) <= tolerance;
}

inline bool anyBodyNear(const std::vector<RTC::PointCloud>& batch, const Corners& expected)
{
  return std::any_of(batch.begin(), batch.end(), [&](const RTC::PointCloud& message) {
    return isNear(cornersOf(message), expected);
  });
}
}  // namespace torso_test
