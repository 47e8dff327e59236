// The process's debug windows. OpenCV's window calls must all come from one
// thread, and abort the process when there is no display: every call goes
// through here, and without a display no window is ever created.
#pragma once

#include <opencv2/core.hpp>

#include <string>

namespace platform
{
class WindowService
{
public:
  static WindowService& instance();

  // False when the process has no display (no DISPLAY, WAYLAND_DISPLAY or
  // QT_QPA_PLATFORM=offscreen); says so once on standard error.
  bool available();
  // Shows a copy of image in the window named title, creating the window on
  // first use. False when no window can be shown: no display, or the user
  // closed the window, which is not opened again.
  bool show(const std::string& title, const cv::Mat& image);
  // Waits up to timeoutMs milliseconds for a key pressed in any window of the
  // process; the key code (27 for escape, 'q' for q) or -1 when none came.
  int pollKey(int timeoutMs);
  // True while the window exists and has not been closed by the user.
  bool isOpen(const std::string& title);
};
}  // namespace platform
