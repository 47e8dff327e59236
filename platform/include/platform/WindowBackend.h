// The window toolkit as the window thread drives it. Every call comes from
// that one thread; tests put a stand-in here.
#pragma once

#include <opencv2/core.hpp>

#include <string>

namespace platform
{
class WindowBackend
{
public:
  virtual ~WindowBackend() = default;

  // Shows image in the window titled title, creating the window on first use.
  // Throws std::exception when the window cannot be made or the image shown.
  virtual void show(const std::string& title, const cv::Mat& image) = 0;
  // Handles window events for up to delayMs milliseconds; the code of a key
  // pressed meanwhile, or -1.
  virtual int waitKey(int delayMs) = 0;
  // False once the window has been closed from outside the process (the
  // user, the window manager, another X client).
  virtual bool isVisible(const std::string& title) = 0;
  virtual void closeAll() = 0;
};
}  // namespace platform
