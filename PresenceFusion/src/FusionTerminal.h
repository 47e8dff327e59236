// Where the fusion cycle meets the person watching it: the debug window, the
// keyboard, the console report and the pause between cycles. Replaceable, so
// that a test can look at the picture, press keys and skip the pause.
#pragma once

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace fusion
{
class FusionTerminal
{
public:
  virtual ~FusionTerminal() = default;
  virtual void show(const std::string& title, const cv::Mat& image) = 0;
  // The key code pressed within timeoutMs into one of windows (or where the
  // window cannot be told), or -1.
  virtual int pollKey(int timeoutMs, const std::vector<std::string>& windows) = 0;
  virtual void pause(std::chrono::milliseconds duration) = 0;
  virtual void clearConsole() = 0;
  virtual std::ostream& console() = 0;
};

// The process's windows (none without a display), its standard output and a
// real sleep.
std::shared_ptr<FusionTerminal> makeLocalTerminal();
}  // namespace fusion
