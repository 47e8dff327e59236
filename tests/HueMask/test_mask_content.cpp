// The published mask of frames whose mask is known.
#include <opencv2/imgproc.hpp>

#include "HsvMask.h"

#include "HueMaskFixture.h"

namespace
{
// One activation's thresholds, a uniform colour, and whether the whole mask should be skin.
struct UniformCase
{
  const char* name;
  std::map<std::string, std::string> thresholds;
  cv::Vec3b colour;
  bool skin;
};

class HueMaskContentTest : public HueMaskTest
{
protected:
  // Activates, masks one 640 x 480 frame of the colour, and deactivates again, so that the next
  // case can activate with other thresholds; 921600 bytes is 640 x 480 x 3.
  void expectUniformMask(const UniformCase& c)
  {
    SCOPED_TRACE(c.name);
    activateWith(c.thresholds);
    const RTC::CameraImage mask = maskOf(uniformFrame(c.colour));
    EXPECT_EQ(mask.width, 640);
    EXPECT_EQ(mask.height, 480);
    EXPECT_EQ(mask.pixels.length(), 921600u);
    EXPECT_EQ(differingPixels(imageOf(mask), uniformMask(c.skin)), 0);
    ASSERT_EQ(harness.deactivate(), RTC::RTC_OK);
  }
};

std::string text(int value)
{
  return std::to_string(value);
}

TEST_F(HueMaskContentTest, PureColoursWithTheDefaults)
{
  // The defaults accept hue 0 to 15 with saturation 50 and up: red passes, green's hue of 60 is
  // too high, and white and black fail on saturation 0.
  const UniformCase cases[] = {
      {"red: hue 0, saturation 255", {}, kRed, true},
      {"green: hue 60", {}, kGreen, false},
      {"white: saturation 0", {}, kWhite, false},
      {"black: saturation 0", {}, kBlack, false},
  };
  for (const UniformCase& c : cases)
    expectUniformMask(c);
}

// Each bound on both sides of a colour inside the range: inclusive.
TEST_F(HueMaskContentTest, EachLimitIsInclusive)
{
  const cv::Vec3b colour(60, 120, 200);
  const cv::Vec3b hsv = hsvOf(colour);
  const int h = hsv[0], s = hsv[1], v = hsv[2];
  // Each bound is placed one past the colour's value, so every value needs room on both sides
  // within 0 to 255.
  ASSERT_TRUE(h > 0 && s > 0 && s < 255 && v > 0 && v < 255);
  // Bounds that admit every pixel, since OpenCV's 8-bit hue runs from 0 to 179.
  const std::map<std::string, std::string> open{{"minH", "0"},   {"maxH", "179"}, {"minS", "0"},
                                                {"maxS", "255"}, {"minV", "0"},   {"maxV", "255"}};
  auto with = [&open](const std::string& key, int value) {
    std::map<std::string, std::string> thresholds = open;
    thresholds[key] = text(value);
    return thresholds;
  };
  const UniformCase cases[] = {
      {"minH at the hue", with("minH", h), colour, true},
      {"minH above the hue", with("minH", h + 1), colour, false},
      {"maxH at the hue", with("maxH", h), colour, true},
      {"maxH below the hue", with("maxH", h - 1), colour, false},
      {"minS at the saturation", with("minS", s), colour, true},
      {"minS above the saturation", with("minS", s + 1), colour, false},
      {"maxS at the saturation", with("maxS", s), colour, true},
      {"maxS below the saturation", with("maxS", s - 1), colour, false},
      {"minV at the value", with("minV", v), colour, true},
      {"minV above the value", with("minV", v + 1), colour, false},
      {"maxV at the value", with("maxV", v), colour, true},
      {"maxV below the value", with("maxV", v - 1), colour, false},
  };
  for (const UniformCase& c : cases)
    expectUniformMask(c);
}

// Values outside 0 to 255 are taken without a word and count by their low byte.
TEST_F(HueMaskContentTest, ThresholdsCountByTheirLowByte)
{
  // By the low byte, 256 & 0xff is 0, so white's saturation of 0 passes; -1 gives 255, which white
  // fails; 510 gives 254, below red's 255; hue 256 gives 0, which is red's hue.
  const UniformCase cases[] = {
      {"minS 256 acts as 0", {{"minS", "256"}}, kWhite, true},
      {"minS -1 acts as 255", {{"minS", "-1"}}, kWhite, false},
      {"maxS 510 acts as 254", {{"maxS", "510"}}, kRed, false},
      {"minH 256 acts as 0", {{"minH", "256"}}, kRed, true},
  };
  for (const UniformCase& c : cases)
    expectUniformMask(c);
}

TEST_F(HueMaskContentTest, MinimumHueAboveMaximumHueFindsNoSkin)
{
  // Every hue from 0 to 179 appears along each row at full saturation and value, so any hue that
  // the inverted range 10 to 5 let through would show in the mask.
  cv::Mat hues(480, 640, CV_8UC3);
  for (int y = 0; y < hues.rows; ++y)
    for (int x = 0; x < hues.cols; ++x)
      hues.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>(x % 180), 255, 255);
  cv::Mat frame;
  cv::cvtColor(hues, frame, cv::COLOR_HSV2BGR);

  activateWith({{"minH", "10"}, {"maxH", "5"}, {"minS", "0"}, {"minV", "0"}});
  EXPECT_EQ(differingPixels(imageOf(maskOf(frameOf(frame))), uniformMask(false)), 0);
}

// Skin-coloured ground with non-skin marks: the closing fills holes and gaps
// narrower than 3 pixels and keeps wider ones and lone skin pixels.
TEST_F(HueMaskContentTest, ClosingFillsOnlyNarrowGaps)
{
  cv::Mat frame = uniformImage(kRed);
  cv::Mat expected = uniformMask(true);
  // Paints a green area into the frame, and when the area should survive the closing, marks it
  // non-skin in the expected mask as well.
  auto mark = [&](const cv::Rect& area, bool stays) {
    uniformImage(kGreen, area.width, area.height).copyTo(frame(area));
    if (stays)
      uniformMask(false, area.width, area.height).copyTo(expected(area));
  };
  mark({100, 100, 1, 1}, false);   // a lone non-skin pixel
  mark({0, 0, 1, 1}, false);       // the same in a corner
  mark({200, 50, 1, 100}, false);  // strips 1, 2 and 3 pixels wide
  mark({250, 50, 2, 100}, false);
  // A 3-pixel strip is as wide as the 3 x 3 element, so the closing keeps it, while the 1- and
  // 2-pixel strips are filled.
  mark({300, 50, 3, 100}, true);
  mark({400, 100, 3, 3}, true);      // a 3 x 3 hole
  mark({50, 300, 2, 2}, false);      // a 2 x 2 hole
  mark({450, 300, 101, 101}, true);  // a non-skin field with one skin pixel
  // Row 350, column 500 lies inside the 101 x 101 field at x 450, y 300; this lone skin pixel is
  // expected to stay skin.
  frame.at<cv::Vec3b>(350, 500) = kRed;
  expected.at<cv::Vec3b>(350, 500) = hue_mask::kSkinColour;

  activateWith({});
  EXPECT_EQ(differingPixels(imageOf(maskOf(frameOf(frame))), expected), 0);
}
}  // namespace
