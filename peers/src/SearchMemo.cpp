/*
 * Caches search results by frame, matching a new frame against the remembered ones byte for byte
 * and dropping the oldest once the capacity is reached.
 */
#include "SearchMemo.h"

#include <cstring>

namespace peers
{
namespace
{
bool samePixels(const cv::Mat& a, const cv::Mat& b)
{
  if (a.size() != b.size() || a.type() != b.type())
    return false;
  // Rows are compared one at a time because a Mat's rows may be padded; only the pixel bytes of
  // each row count.
  const size_t rowBytes = a.cols * a.elemSize();
  for (int row = 0; row < a.rows; ++row)
  {
    if (std::memcmp(a.ptr(row), b.ptr(row), rowBytes) != 0)
      return false;
  }
  return true;
}
}  // namespace

std::vector<cv::Rect> SearchMemo::find(const cv::Mat& frame, const std::string& settings,
                                       const Search& search)
{
  if (settings != m_settings)
  {
    forget();
    m_settings = settings;
  }
  for (const Searched& searched : m_searched)
  {
    if (samePixels(searched.frame, frame))
      return searched.found;
  }
  std::vector<cv::Rect> found = search(frame);
  if (m_capacity == 0)
    return found;
  if (m_searched.size() == m_capacity)
    m_searched.pop_front();
  // The clone keeps the remembered pixels even after the caller's frame changes.
  m_searched.push_back(Searched{frame.clone(), found});
  return found;
}
}  // namespace peers
