// Frames of other sizes, and frames whose pixels do not match their size:
// never a crash, and every published mask's header describes its pixels.
#include "HueMaskFixture.h"

namespace
{
class FrameSizeTest : public HueMaskTest
{
protected:
  // Activates with the profile defaults, under which pure red (hue 0, saturation 255) counts as
  // skin.
  void SetUp() override { ASSERT_EQ(harness.activate(), RTC::RTC_OK); }
};

// Keeps the header and resizes only the pixel bytes, so the two disagree.
RTC::CameraImage withPixelBytes(RTC::CameraImage frame, CORBA::ULong bytes)
{
  frame.pixels.length(bytes);
  return frame;
}

RTC::CameraImage claimingSize(int width, int height, CORBA::ULong bytes)
{
  RTC::CameraImage frame{};
  frame.width = static_cast<CORBA::UShort>(width);
  frame.height = static_cast<CORBA::UShort>(height);
  frame.pixels.length(bytes);
  return frame;
}

TEST_F(FrameSizeTest, MaskTakesTheSizeOfItsFrame)
{
  // Includes odd sizes and a single pixel, and returns to the default size after the others.
  const cv::Size sizes[] = {{320, 240}, {641, 479}, {1, 1}, {1280, 720}, {640, 480}};
  for (const cv::Size& size : sizes)
  {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    const RTC::CameraImage mask = maskOf(uniformFrame(kRed, size.width, size.height));
    EXPECT_EQ(mask.width, size.width);
    EXPECT_EQ(mask.height, size.height);
    EXPECT_EQ(differingPixels(imageOf(mask), uniformMask(true, size.width, size.height)), 0);
  }
}

TEST_F(FrameSizeTest, FramesWhosePixelsDoNotMatchTheirSizeAreSkipped)
{
  // A 640 x 480 frame needs 921600 bytes; each entry misses that by a little or a lot, and the
  // last entry claims a huge size for 3 bytes.
  const RTC::CameraImage frames[] = {
      withPixelBytes(uniformFrame(kRed), 1000),
      withPixelBytes(uniformFrame(kRed), 921601),
      withPixelBytes(uniformFrame(kRed), 921599),
      withPixelBytes(uniformFrame(kRed), 0),
      claimingSize(65535, 65535, 3),
  };
  testing::internal::CaptureStderr();
  for (const RTC::CameraImage& frame : frames)
  {
    send(frame);
    EXPECT_TRUE(publishedOverCycles().empty());
  }
  const std::string errors = testing::internal::GetCapturedStderr();
  // Only the first bad frame of a run is reported; a report naming 921601 would mean the second
  // bad frame was reported too.
  EXPECT_NE(errors.find("640 x 480 with 1000 bytes, 921600 expected"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("921601"), std::string::npos) << "one report for a run of bad frames";

  // A good frame after the bad ones is masked again: green gives no skin anywhere.
  EXPECT_EQ(differingPixels(imageOf(maskOf(uniformFrame(kGreen))), uniformMask(false)), 0);
}

TEST_F(FrameSizeTest, MasksOfTheLastGoodFrameOutlastABadOne)
{
  maskOf(uniformFrame(kRed));
  testing::internal::CaptureStderr();
  // A bad green frame follows a good red one, and every mask published over the next cycles is
  // still all skin.
  send(withPixelBytes(uniformFrame(kGreen), 1000));
  const std::vector<RTC::CameraImage> masks = publishedOverCycles();
  testing::internal::GetCapturedStderr();
  ASSERT_FALSE(masks.empty());
  for (const RTC::CameraImage& mask : masks)
    EXPECT_EQ(differingPixels(imageOf(mask), uniformMask(true)), 0);
}

TEST_F(FrameSizeTest, FrameWithoutPixelsEndsTheMasks)
{
  maskOf(uniformFrame(kRed));
  // A 0 x 0 frame with 0 bytes has a header that agrees with its pixels, yet no mask is published
  // after it.
  send(claimingSize(0, 0, 0));
  harness.tick();
  settle();
  harness.tick();  // may still publish a mask finished before the empty frame
  takePublished();
  EXPECT_TRUE(publishedOverCycles().empty());
}

// The worker may hold a frame of the old size while a new size arrives.
TEST_F(FrameSizeTest, HeaderAgreesWithPixelsWhileTheSizeChanges)
{
  int published = 0;
  for (int i = 0; i < 40; ++i)
  {
    // Even frames are 640 x 480 and odd frames 320 x 240. Each waits for only one pass, so a mask
    // of either size can be published while the other size arrives.
    send(i % 2 == 0 ? uniformFrame(kRed) : uniformFrame(kRed, 320, 240));
    harness.tick();
    ASSERT_TRUE(surroundings->awaitPauses(surroundings->pauses() + 1));
    for (const RTC::CameraImage& mask : takePublished())
    {
      ++published;
      // imageOf returns empty when a header disagrees with its bytes, and differingPixels then
      // counts every pixel as differing.
      EXPECT_EQ(differingPixels(imageOf(mask), uniformMask(true, mask.width, mask.height)), 0)
          << mask.width << " x " << mask.height << " with " << mask.pixels.length() << " bytes";
    }
  }
  EXPECT_GT(published, 0);
}
}  // namespace
