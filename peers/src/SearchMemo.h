// What a search found in each of the last frames searched, so that a frame
// seen again, as a camera looping over stills sends it, is not searched again.
#pragma once

#include <opencv2/core.hpp>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace peers
{
class SearchMemo
{
public:
  typedef std::function<std::vector<cv::Rect>(const cv::Mat&)> Search;

  // Remembers up to capacity frames, forgetting the oldest first.
  explicit SearchMemo(size_t capacity) : m_capacity(capacity) {}

  // What search finds in frame: remembered from an identical frame searched
  // with the same settings, else searched now and remembered. Other settings
  // make every remembered result stale.
  std::vector<cv::Rect> find(const cv::Mat& frame, const std::string& settings,
                             const Search& search);
  void forget() { m_searched.clear(); }

private:
  struct Searched
  {
    cv::Mat frame;
    std::vector<cv::Rect> found;
  };

  size_t m_capacity;
  std::string m_settings;
  std::deque<Searched> m_searched;
};
}  // namespace peers
