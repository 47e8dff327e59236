/*
 * Shrinks a grey frame into the caller's search image, equalises it and runs the cascade on it.
 * searchImageSize decides the size; an empty size leaves the search image released, and findBodies
 * then reports no bodies.
 */
#include "BodySearch.h"

#include <opencv2/imgproc.hpp>

namespace torso_finder
{
namespace
{
const int kMinNeighbours = 2;
}

cv::Size searchImageSize(cv::Size frame, float downscale)
{
  const double divisor = static_cast<double>(downscale);
  const double width = frame.width / divisor;
  const double height = frame.height / divisor;
  // Written so that a NaN divisor gives an empty size too.
  if (!(width >= 1.0 && height >= 1.0))
    return cv::Size();
  // Truncates: 640 / 1.2 = 533.33 gives 533.
  return cv::Size(static_cast<int>(width), static_cast<int>(height));
}

void prepareSearchImage(const cv::Mat& grey, float downscale, cv::Mat& searchImage)
{
  const cv::Size size = searchImageSize(grey.size(), downscale);
  if (size.empty())
  {
    // Released rather than kept, so a stale image from an earlier frame is never searched.
    searchImage.release();
    return;
  }
  cv::resize(grey, searchImage, size, 0, 0, cv::INTER_LINEAR);
  cv::equalizeHist(searchImage, searchImage);
}

void findBodies(cv::CascadeClassifier& cascade, const cv::Mat& searchImage,
                const SearchSettings& settings, std::vector<cv::Rect>& bodies)
{
  bodies.clear();
  if (searchImage.empty())
    return;
  // The cascade's scale step is the downscale; an empty maximum size puts no upper bound on what
  // is reported.
  cascade.detectMultiScale(searchImage, bodies, static_cast<double>(settings.downscale),
                           kMinNeighbours, cv::CASCADE_DO_CANNY_PRUNING,
                           cv::Size(settings.minWidth, settings.minHeight), cv::Size());
}
}  // namespace torso_finder
