/*
 * Checks people_msgs::FrameView, which reads an RTC::CameraImage as a three-byte-per-pixel image
 * in place, and fillFrame, which writes a cv::Mat into one. The view compares the pixel count with
 * width × height × 3 and classes it as Exact, Missing or Surplus. It tells whether there is an
 * area and whether the frame is whole. It yields an image only when enough bytes are present over
 * a non-empty area.
 */
#include <gtest/gtest.h>

#include "people_msgs/CameraFrame.h"

namespace
{
using people_msgs::FrameBytes;

// A frame whose byte i holds i modulo 251, so that every pixel differs from
// its neighbours.
RTC::CameraImage frameOf(CORBA::UShort width, CORBA::UShort height, CORBA::ULong bytes)
{
  RTC::CameraImage frame{};
  frame.width = width;
  frame.height = height;
  frame.pixels.length(bytes);
  for (CORBA::ULong i = 0; i < bytes; ++i)
    frame.pixels[i] = static_cast<CORBA::Octet>(i % 251);
  return frame;
}

// The last four fields are what the view is expected to report for a frame of that width, height
// and byte count.
struct FrameCase
{
  const char* name;
  CORBA::UShort width;
  CORBA::UShort height;
  CORBA::ULong bytes;
  FrameBytes fit;
  bool hasArea;
  bool whole;
  bool hasImage;
};

class FrameCheck : public testing::TestWithParam<FrameCase>
{
};

TEST_P(FrameCheck, ComparesTheBytesWithWidthTimesHeightTimesThree)
{
  const FrameCase& c = GetParam();
  const RTC::CameraImage frame = frameOf(c.width, c.height, c.bytes);
  const people_msgs::FrameView view(frame);
  // The product is taken in size_t, so the largest width, 65535, cannot overflow it.
  EXPECT_EQ(view.expectedBytes(), std::size_t(c.width) * c.height * 3);
  EXPECT_EQ(view.bytes(), c.fit);
  EXPECT_EQ(view.hasArea(), c.hasArea);
  EXPECT_EQ(view.whole(), c.whole);
  if (c.hasImage)
    EXPECT_EQ(view.image().size(), cv::Size(c.width, c.height));
  else
    EXPECT_TRUE(view.image().empty());
}

// Camera: 640 × 480 × 3 = 921600, exact and whole. Surplus: 2 × 1 × 3 = 6 is fewer than 7, so
// there is still an image but the frame is not whole. NoHeightWithBytes: 0 bytes are expected and
// 5 are present, so it is surplus, with no area and no image.
INSTANTIATE_TEST_SUITE_P(
    CameraFrame, FrameCheck,
    testing::Values(
        FrameCase{"Camera", 640, 480, 921600, FrameBytes::Exact, true, true, true},
        FrameCase{"OneByteShort", 640, 480, 921599, FrameBytes::Missing, true, false, false},
        FrameCase{"NoBytes", 2, 2, 0, FrameBytes::Missing, true, false, false},
        FrameCase{"Surplus", 2, 1, 7, FrameBytes::Surplus, true, false, true},
        FrameCase{"LargestSize", 65535, 1, 196605, FrameBytes::Exact, true, true, true},
        FrameCase{"Empty", 0, 0, 0, FrameBytes::Exact, false, false, false},
        FrameCase{"NoWidth", 0, 480, 0, FrameBytes::Exact, false, false, false},
        FrameCase{"NoHeightWithBytes", 640, 0, 5, FrameBytes::Surplus, false, false, false}),
    [](const testing::TestParamInfo<FrameCase>& paramInfo) { return paramInfo.param.name; });

TEST(CameraFrame, TheViewSharesTheBytesRowByRowBlueGreenRed)
{
  const RTC::CameraImage frame = frameOf(4, 3, 36);
  const people_msgs::FrameView view(frame);
  ASSERT_EQ(view.image().type(), CV_8UC3);
  // The view points at the frame's own buffer instead of a copy, so it must not outlive frame.
  EXPECT_EQ(view.image().data, frame.pixels.get_buffer());
  // Row 2, column 1 starts at byte (2 * 4 + 1) * 3.
  EXPECT_EQ(view.image().at<cv::Vec3b>(2, 1), cv::Vec3b(27, 28, 29));
}

TEST(CameraFrame, FillingTakesTheRowsOfAnImageThatIsNotContinuous)
{
  cv::Mat whole(6, 8, CV_8UC3);
  cv::randu(whole, 0, 256);
  // A 5 × 3 window into an 8-wide image, so its rows are not adjacent in memory and must be copied
  // one at a time.
  const cv::Mat part = whole(cv::Rect(1, 2, 5, 3));
  ASSERT_FALSE(part.isContinuous());

  RTC::CameraImage frame{};
  frame.bpp = 24;
  frame.format = "bgr8";
  // bpp and format are set beforehand; the expectations below show that fillFrame leaves them as
  // they were.
  people_msgs::fillFrame(part, frame);

  EXPECT_EQ(frame.width, 5);
  EXPECT_EQ(frame.height, 3);
  EXPECT_EQ(frame.bpp, 24);
  EXPECT_STREQ(frame.format, "bgr8");
  const people_msgs::FrameView view(frame);
  ASSERT_TRUE(view.whole());
  // With the NORM_INF distance at 0, every byte of the filled frame equals the part it came from.
  EXPECT_EQ(cv::norm(view.image(), part, cv::NORM_INF), 0.0);
}

TEST(CameraFrame, FillingFromAnEmptyImageLeavesNoPixels)
{
  // The frame starts as a full 2 × 2 image with 12 bytes, so the test shows each field being
  // cleared.
  RTC::CameraImage frame = frameOf(2, 2, 12);
  people_msgs::fillFrame(cv::Mat(), frame);
  EXPECT_EQ(frame.width, 0);
  EXPECT_EQ(frame.height, 0);
  EXPECT_EQ(frame.pixels.length(), 0u);
}
}  // namespace
