// The window toolkit as the window thread drives it. Every call comes from
// that one thread; tests put a stand-in here.
#pragma once

#include <opencv2/core.hpp>

#include <string>

namespace platform
{
struct KeyPress
{
  int code = -1;  // -1: no key
  // The title of the process's window that had the input focus when the key
  // came; empty when that cannot be told.
  std::string window;
};

class WindowBackend
{
public:
  virtual ~WindowBackend() = default;

  // Shows image in the window titled title, creating the window on first use.
  // Throws std::exception when the window cannot be made or the image shown.
  virtual void show(const std::string& title, const cv::Mat& image) = 0;
  // Handles window events for up to delayMs milliseconds; the key pressed
  // meanwhile, if any.
  virtual KeyPress waitKey(int delayMs) = 0;
  // False once the window has been closed from outside the process (the
  // user, the window manager, another X client).
  virtual bool isVisible(const std::string& title) = 0;
  virtual void closeAll() = 0;
};
}  // namespace platform
