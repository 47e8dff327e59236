// Where the component shows its drawing and reads the keyboard: the
// process's window service, unless a test puts a stand-in in place to see
// what would be shown and to press keys.
#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace torso_finder
{
class DetectDisplay
{
public:
  virtual ~DetectDisplay() = default;
  virtual void show(const std::string& title, const cv::Mat& image) = 0;
  // The key pressed within timeoutMs milliseconds into one of windows (or
  // where the window cannot be told), or -1.
  virtual int pollKey(int timeoutMs, const std::vector<std::string>& windows) = 0;
};

// The display in use.
DetectDisplay& detectDisplay();
// Puts display in place of the window service; nullptr brings that back.
// Only from the callback thread, between cycles.
void setDetectDisplay(DetectDisplay* display);
}  // namespace torso_finder
