// Frames of a video: played from the first, which open has already read to
// know the video yields one, and from the first again when looping.
#include <gtest/gtest.h>

#include <opencv2/videoio.hpp>

#include "CameraFrames.h"
#include "ScratchDir.h"

namespace
{
TEST(FrameSource, PlaysAVideoFromItsFirstFrameAndLoopsBackToIt)
{
  const middleware_test::ScratchDir scratch;
  const std::string path = scratch.path() + "/shades.avi";
  const int shades[] = {40, 120, 200};
  {
    cv::VideoWriter writer(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10,
                           cv::Size(640, 480));
    ASSERT_TRUE(writer.isOpened()) << path;
    for (int shade : shades)
      writer.write(cv::Mat(480, 640, CV_8UC3, cv::Scalar::all(shade)));
  }

  peers::FrameSource source;
  std::string why;
  ASSERT_TRUE(source.open(path, why)) << why;
  cv::Mat frame;
  for (int shade : shades)
  {
    ASSERT_TRUE(source.next(frame, false)) << "shade " << shade;
    EXPECT_NEAR(cv::mean(frame)[0], shade, 2) << "shade " << shade;
  }
  EXPECT_FALSE(source.next(frame, false));
  ASSERT_TRUE(source.next(frame, true));
  EXPECT_NEAR(cv::mean(frame)[0], shades[0], 2);
}
}  // namespace
