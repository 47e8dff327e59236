#include "HsvMask.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace hue_mask
{
namespace
{
// Pixels outside the image take no part in the closing.
const int kIsolated = cv::BORDER_CONSTANT | cv::BORDER_ISOLATED;

// One threshold as the mask counts it: its low 8 bits.
uchar lowByte(int threshold)
{
  return static_cast<uchar>(threshold & 0xff);
}

bool within(uchar value, uchar low, uchar high)
{
  return low <= value && value <= high;
}

// The mask's first channel: 0 where the HSV pixel is skin, 255 elsewhere;
// firstChannel has the size of hsv.
void markSkin(const cv::Mat& hsv, const HsvThresholds& thresholds, cv::Mat& firstChannel)
{
  const uchar minH = lowByte(thresholds.minH), maxH = lowByte(thresholds.maxH);
  const uchar minS = lowByte(thresholds.minS), maxS = lowByte(thresholds.maxS);
  const uchar minV = lowByte(thresholds.minV), maxV = lowByte(thresholds.maxV);
  for (int y = 0; y < hsv.rows; ++y)
  {
    const uchar* pixel = hsv.ptr<uchar>(y);
    uchar* out = firstChannel.ptr<uchar>(y);
    int x = 0;
#if CV_SIMD128
    // Sixteen pixels at a time; the comparisons are unsigned.
    const cv::v_uint8x16 lowH = cv::v_setall_u8(minH), highH = cv::v_setall_u8(maxH);
    const cv::v_uint8x16 lowS = cv::v_setall_u8(minS), highS = cv::v_setall_u8(maxS);
    const cv::v_uint8x16 lowV = cv::v_setall_u8(minV), highV = cv::v_setall_u8(maxV);
    for (; x + 16 <= hsv.cols; x += 16)
    {
      cv::v_uint8x16 h, s, v;
      cv::v_load_deinterleave(pixel + 3 * x, h, s, v);
      const cv::v_uint8x16 skin =
          (h >= lowH) & (h <= highH) & (s >= lowS) & (s <= highS) & (v >= lowV) & (v <= highV);
      cv::v_store(out + x, ~skin);
    }
#endif
    for (; x < hsv.cols; ++x)
    {
      const uchar* hsvPixel = pixel + 3 * x;
      const bool skin = within(hsvPixel[0], minH, maxH) && within(hsvPixel[1], minS, maxS) &&
                        within(hsvPixel[2], minV, maxV);
      out[x] = skin ? 0 : 255;
    }
  }
}

// rows x cols of buffer, which only grows, so that bands of slightly
// different heights use one allocation.
cv::Mat scratch(cv::Mat& buffer, int rows, int cols, int type)
{
  if (buffer.type() != type || buffer.cols != cols || buffer.rows < rows)
    buffer.create(rows, cols, type);
  return buffer.rowRange(0, rows);
}

// Every channel of the mask from its first: the skin colour's blue is 0 and
// every channel of the other colour is 255, so each channel is the larger of
// the first channel and the skin colour's value in it.
void paintMask(const cv::Mat& firstChannel, cv::Mat green, cv::Mat red, cv::Mat mask)
{
  cv::max(firstChannel, kSkinColour[1], green);
  cv::max(firstChannel, kSkinColour[2], red);
  const cv::Mat channels[] = {firstChannel, green, red};
  cv::merge(channels, 3, mask);
}

// The rows of mask in rows. Works on as many rows either side as the
// closing reaches, so that its own rows come out as from the whole image;
// the image's edges stay edges.
void maskBand(const cv::Mat& source, const cv::Range& rows, const HsvThresholds& thresholds,
              int erosions, int dilations, cv::Mat& mask)
{
  const int reach = erosions + dilations;
  const cv::Range worked(std::max(0, rows.start - reach), std::min(source.rows, rows.end + reach));
  // Kept by each thread from one mask to the next: fresh large buffers for
  // every band would cost more than the work.
  thread_local cv::Mat hsvBuffer, firstBuffer, greenBuffer, redBuffer;
  cv::Mat hsv = scratch(hsvBuffer, worked.size(), source.cols, CV_8UC3);
  cv::Mat firstChannel = scratch(firstBuffer, worked.size(), source.cols, CV_8UC1);
  cv::cvtColor(source.rowRange(worked), hsv, cv::COLOR_BGR2HSV);
  markSkin(hsv, thresholds, firstChannel);

  // Every channel of the two-colour mask is the same rising function of its
  // first, so eroding and dilating the first alone gives what the
  // per-channel operations on all three would. Isolated: the buffer's rows
  // past these hold an earlier band, not image, and at the image's edge
  // they would count as its neighbours.
  const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3));
  cv::erode(firstChannel, firstChannel, element, cv::Point(-1, -1), erosions, kIsolated);
  cv::dilate(firstChannel, firstChannel, element, cv::Point(-1, -1), dilations, kIsolated);

  const cv::Mat own = firstChannel.rowRange(rows.start - worked.start, rows.end - worked.start);
  paintMask(own, scratch(greenBuffer, own.rows, own.cols, CV_8UC1),
            scratch(redBuffer, own.rows, own.cols, CV_8UC1), mask.rowRange(rows));
}
}  // namespace

void makeHsvMask(const cv::Mat& source, cv::Mat& mask, const HsvThresholds& thresholds,
                 int erosions, int dilations)
{
  mask.create(source.size(), CV_8UC3);
  // One band of rows per OpenCV thread, each taken from the frame to its
  // part of the mask while its images are in cache.
  cv::parallel_for_(
      cv::Range(0, source.rows),
      [&](const cv::Range& rows) {
        maskBand(source, rows, thresholds, std::max(erosions, 0), std::max(dilations, 0), mask);
      },
      cv::getNumThreads());
}
}  // namespace hue_mask
