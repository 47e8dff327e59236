// A display that keeps what would be shown and hands out the keys the test
// presses.
#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "DetectDisplay.h"

namespace torso_test
{
class RecordingDisplay : public torso_finder::DetectDisplay
{
public:
  void show(const std::string& title, const cv::Mat& image) override
  {
    titles.push_back(title);
    lastImage = image.clone();
  }
  int pollKey(int, const std::vector<std::string>& windows) override
  {
    ++polls;
    polledWindows = windows;
    const int key = pressedKey;
    pressedKey = -1;
    return key;
  }

  std::vector<std::string> titles;
  cv::Mat lastImage;
  int polls = 0;
  std::vector<std::string> polledWindows;  // of the last poll
  int pressedKey = -1;
};
}  // namespace torso_test
