// The mask function against the plain definition: threshold into the two
// colours, then erode and dilate all three channels of the whole image.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "Frames.h"
#include "HsvMask.h"

namespace
{
cv::Mat plainMask(const cv::Mat& source, const hue_mask::HsvThresholds& t, int erosions,
                  int dilations)
{
  cv::Mat hsv;
  cv::cvtColor(source, hsv, cv::COLOR_BGR2HSV);
  auto low = [](int threshold) { return threshold & 0xff; };
  cv::Mat skin;
  cv::inRange(hsv, cv::Scalar(low(t.minH), low(t.minS), low(t.minV)),
              cv::Scalar(low(t.maxH), low(t.maxS), low(t.maxV)), skin);
  cv::Mat mask = uniformMask(false, source.cols, source.rows);
  mask.setTo(cv::Scalar(0, 250, 205), skin);
  const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3));
  if (erosions > 0)
    cv::erode(mask, mask, element, cv::Point(-1, -1), erosions);
  if (dilations > 0)
    cv::dilate(mask, mask, element, cv::Point(-1, -1), dilations);
  return mask;
}

// Random blocks of colour, so that the closing meets holes, strips and edges.
cv::Mat blockyFrame(cv::RNG& rng, int width, int height)
{
  cv::Mat blocks(std::max(1, height / 4), std::max(1, width / 4), CV_8UC3);
  rng.fill(blocks, cv::RNG::UNIFORM, 0, 256);
  cv::Mat frame;
  cv::resize(blocks, frame, cv::Size(width, height), 0, 0, cv::INTER_NEAREST);
  return frame;
}

TEST(HsvMaskTest, MatchesThePlainDefinition)
{
  cv::RNG rng(20240611);
  // Shrinking heights of one width leave the reused buffers taller than the frame.
  const cv::Size sizes[] = {{640, 480}, {640, 100}, {641, 479}, {17, 3},
                            {1, 1},     {320, 240}, {320, 7}};
  cv::Mat mask;  // reused, as the worker reuses its mask
  for (int round = 0; round < 4; ++round)
  {
    for (const cv::Size& size : sizes)
    {
      const hue_mask::HsvThresholds thresholds{rng.uniform(-10, 40), rng.uniform(0, 300),
                                               rng.uniform(0, 100),  rng.uniform(100, 300),
                                               rng.uniform(0, 100),  255};
      const int erosions = rng.uniform(0, 3), dilations = rng.uniform(0, 3);
      const cv::Mat frame = blockyFrame(rng, size.width, size.height);
      SCOPED_TRACE(testing::Message() << size.width << " x " << size.height << ", " << erosions
                                      << " erosions, " << dilations << " dilations");
      hue_mask::makeHsvMask(frame, mask, thresholds, erosions, dilations);
      EXPECT_EQ(differingPixels(mask, plainMask(frame, thresholds, erosions, dilations)), 0);
    }
  }
}
}  // namespace
