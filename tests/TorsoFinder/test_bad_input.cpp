// Cascade files, settings and frames that cannot be used: a message, a
// refused activation or a dropped frame, never a crash.
#include <fstream>

#include "TorsoFinderFixture.h"

namespace
{
using torso_test::TorsoFinderTest;

// Writes content to a file in the gtest temporary directory and returns its path. It runs while
// the case list below is built, so the files exist before any test of the suite starts.
std::string writeScratchFile(const std::string& name, const std::string& content)
{
  // TempDir() ends in a path separator, so plain concatenation forms the path. The prefix keeps
  // these files apart from others in the shared directory.
  const std::string path = ::testing::TempDir() + "torso_finder_" + name;
  // The temporary stream is closed at the end of this statement, so the content is on disk before
  // the path is returned.
  std::ofstream(path) << content;
  return path;
}

using CascadeCase = testing_support::NamedCase<std::string>;
using UnusableCascade = torso_test::TorsoFinderCaseTest<std::string>;

// Activation with an unusable cascade must fail, print a message naming the path, and start no
// detection thread. After a reset, a real cascade must then activate normally.
TEST_P(UnusableCascade, RefusesActivationUntilTheKeyNamesACascade)
{
  host();
  const std::string path = GetParam().value;
  ASSERT_TRUE(harness->configure("haarcascade", path));
  // A second failed attempt after reset shows that the first failure left nothing behind that
  // changes the outcome or hides the message.
  for (int attempt = 0; attempt < 2; ++attempt)
  {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(harness->activate(), RTC::RTC_ERROR);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    const std::string output = ::testing::internal::GetCapturedStdout();
    // The message starts with the configured path, so for the empty-path case it begins directly
    // with " Couldn't open.".
    EXPECT_NE(errors.find(path + " Couldn't open.\n"), std::string::npos) << errors;
    EXPECT_EQ(output.find("Detect Thread Start"), std::string::npos);
    // Resetting from the error state brings the component back so that its configuration can be
    // changed and activation tried again.
    ASSERT_EQ(harness->reset(), RTC::RTC_OK);
  }

  ASSERT_TRUE(harness->configure("haarcascade", UPPERBODY_CASCADE));
  EXPECT_EQ(harness->activate(), RTC::RTC_OK);
}

// The cases are a missing file, an empty path, a directory, an empty file, non-XML bytes, and
// well-formed XML that holds no cascade.
INSTANTIATE_TEST_SUITE_P(
    Files, UnusableCascade,
    ::testing::Values(CascadeCase{"Missing", "/nonexistent/haarcascade_upperbody.xml"},
                      CascadeCase{"EmptyPath", ""}, CascadeCase{"Directory", "/tmp"},
                      CascadeCase{"EmptyFile", writeScratchFile("empty.xml", "")},
                      CascadeCase{"Garbage",
                                  writeScratchFile("garbage.xml", "<<not a cascade\x01\x02")},
                      CascadeCase{"OtherXml", writeScratchFile("other.xml",
                                                               "<?xml version=\"1.0\"?>\n"
                                                               "<opencv_storage><a>1</a>"
                                                               "</opencv_storage>\n")}),
    testing_support::CaseName());

using DownscaleCase = testing_support::NamedCase<const char*>;
using UnusableDownscale = torso_test::TorsoFinderCaseTest<const char*>;

// Values of 1 or below, and infinity, are refused at activation with a message. After a reset the
// same component accepts 1.2.
TEST_P(UnusableDownscale, RefusesActivationWithAMessage)
{
  host();
  ASSERT_TRUE(harness->configure("downscale", GetParam().value));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(harness->activate(), RTC::RTC_ERROR);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("must be a finite number above 1"), std::string::npos) << errors;

  ASSERT_EQ(harness->reset(), RTC::RTC_OK);
  ASSERT_TRUE(harness->configure("downscale", "1.2"));
  EXPECT_EQ(harness->activate(), RTC::RTC_OK);
}

INSTANTIATE_TEST_SUITE_P(Values, UnusableDownscale,
                         ::testing::Values(DownscaleCase{"One", "1"}, DownscaleCase{"Half", "0.5"},
                                           DownscaleCase{"Zero", "0"},
                                           DownscaleCase{"Negative", "-1.2"},
                                           DownscaleCase{"Infinite", "inf"}),
                         testing_support::CaseName());

using UnreadableDownscale = torso_test::TorsoFinderCaseTest<const char*>;

// Text that does not read as a usable number, including nan, is not refused. The body is found
// where frameCorners puts it at the default downscale, which shows that the default was used.
TEST_P(UnreadableDownscale, FallsBackToTheDefault)
{
  host();
  ASSERT_TRUE(harness->configure("downscale", GetParam().value));
  activateOn(torso_test::loadFrame("vtest_544.png"));
  harness->tick();
  EXPECT_TRUE(torso_test::anyBodyNear(published(), torso_test::frameCorners(torso_test::kBody544)));
}

INSTANTIATE_TEST_SUITE_P(Texts, UnreadableDownscale,
                         ::testing::Values(DownscaleCase{"Word", "fast"},
                                           DownscaleCase{"NaN", "nan"}, DownscaleCase{"Empty", ""}),
                         testing_support::CaseName());

// A downscale of 1000 on a 640 x 480 frame truncates both sides to 0. Each tick still prints a
// count of zero and nothing is published. Across two passes the message appears exactly once.
TEST_F(TorsoFinderTest, DownscaleLeavingNoSearchImageFindsNothingAndSaysSoOnce)
{
  host({"downscale:1000"});
  ::testing::internal::CaptureStderr();
  activateOn(torso_test::loadFrame("vtest_544.png"));
  EXPECT_EQ(tickCapturingOutput(), torso_test::kBodyCountLabel + "0\n");
  ASSERT_TRUE(surroundings->nextPass());
  EXPECT_EQ(tickCapturingOutput(), torso_test::kBodyCountLabel + "0\n");
  const std::string errors = ::testing::internal::GetCapturedStderr();

  EXPECT_TRUE(published().empty());
  const std::string message = "leaves no search image of a 640 x 480 frame";
  const size_t first = errors.find(message);
  EXPECT_NE(first, std::string::npos) << errors;
  // Searching again from just past the first match must find no second copy, which proves the
  // message was given only once.
  EXPECT_EQ(errors.find(message, first + 1), std::string::npos) << errors;
}

// Builds a frame whose declared size and byte count need not agree. Every byte is set to the same
// value, and bpp is left at zero.
RTC::CameraImage frameWithBytes(unsigned short width, unsigned short height, size_t bytes)
{
  RTC::CameraImage image{};
  image.width = width;
  image.height = height;
  image.pixels.length(static_cast<CORBA::ULong>(bytes));
  std::fill_n(image.pixels.get_buffer(), bytes, CORBA::Octet(90));
  return image;
}

using BadFrameCase = testing_support::NamedCase<RTC::CameraImage>;
using MalformedFrame = torso_test::TorsoFinderCaseTest<RTC::CameraImage>;

// A good frame is first searched and shown. A malformed one is then dropped with a message and not
// shown, and the next pass prints nothing. A later good frame restores both search and display.
TEST_P(MalformedFrame, IsDroppedWithAMessageAndCountsAsNoFrame)
{
  host({"show_detected_image:1"});
  activateOn(torso_test::loadFrame("vtest_544.png"));
  harness->tick();
  ASSERT_FALSE(published().empty());
  const size_t shown = surroundings->shown.size();

  ::testing::internal::CaptureStderr();
  send(GetParam().value);
  harness->tick();
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("image: dropped a"), std::string::npos) << errors;
  EXPECT_EQ(surroundings->shown.size(), shown);

  ASSERT_TRUE(surroundings->nextPass());
  EXPECT_EQ(tickCapturingOutput(), "") << "the worker has no frame to search";

  send(torso_test::loadFrame("vtest_549.png"));
  harness->tick();
  ASSERT_TRUE(surroundings->nextPass());
  harness->tick();
  EXPECT_FALSE(published().empty());
  EXPECT_GT(surroundings->shown.size(), shown);
}

// A 640 x 480 frame of three channels needs 921600 bytes. The cases are one byte short, one pixel
// over, one byte per pixel, zero width with 300 bytes, and the largest unsigned short sides with
// 12 bytes.
INSTANTIATE_TEST_SUITE_P(
    Frames, MalformedFrame,
    ::testing::Values(BadFrameCase{"ShortOfPixels", frameWithBytes(640, 480, 640 * 480 * 3 - 1)},
                      BadFrameCase{"TooManyPixels", frameWithBytes(640, 480, 640 * 480 * 3 + 3)},
                      BadFrameCase{"OneChannel", frameWithBytes(640, 480, 640 * 480)},
                      BadFrameCase{"NoWidthButPixels", frameWithBytes(0, 480, 300)},
                      BadFrameCase{"LargestSizeFewPixels", frameWithBytes(65535, 65535, 12)}),
    testing_support::CaseName());

// A 0 x 0 frame with no bytes is not treated as malformed. It gives no message, prints nothing and
// adds no shown image.
TEST_F(TorsoFinderTest, AnEmptyFrameReleasesTheFrameImagesQuietly)
{
  host({"show_detected_image:1"});
  activateOn(torso_test::loadFrame("vtest_544.png"));
  harness->tick();
  const size_t shown = surroundings->shown.size();

  ::testing::internal::CaptureStderr();
  send(frameWithBytes(0, 0, 0));
  harness->tick();
  ASSERT_TRUE(surroundings->nextPass());
  const std::string output = tickCapturingOutput();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(output, "");
  EXPECT_EQ(surroundings->shown.size(), shown);
}

// The frame is placed 160 right and 120 down inside an 800 x 600 black frame. The body must then
// be found shifted by the same offset. Sending the original frame again must return the display to
// 640 x 480.
TEST_F(TorsoFinderTest, FrameSizeChangeWhileActiveIsSearchedAtTheNewSize)
{
  host({"show_detected_image:1"});
  const cv::Mat small = torso_test::loadFrame("vtest_544.png");
  activateOn(small);
  harness->tick();
  ASSERT_FALSE(published().empty());

  const cv::Point offset(160, 120);
  const cv::Mat large = torso_test::placedInLargerFrame(small, offset);
  send(large);
  harness->tick();
  // The display takes the new size on the tick the frame arrives, before the worker has made
  // another pass.
  EXPECT_EQ(surroundings->shown.back().image.size(), large.size());
  ASSERT_TRUE(surroundings->nextPass());
  harness->tick();
  EXPECT_TRUE(torso_test::anyBodyNear(
      published(), torso_test::shifted(torso_test::frameCorners(torso_test::kBody544), offset)));

  send(small);
  harness->tick();
  EXPECT_EQ(surroundings->shown.back().image.size(), small.size());
}
}  // namespace
