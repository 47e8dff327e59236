// The process's debug windows. OpenCV's window calls must all come from one
// thread, and abort the process when there is no display: every call goes
// through here, to one window thread per process, and without a display no
// window is ever created.
#pragma once

#include <opencv2/core.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/WindowBackend.h"

namespace platform
{
class WindowService
{
public:
  // The process's service over OpenCV's windows. Its window thread starts with
  // the first image shown and ends, closing the windows, at process exit.
  static WindowService& instance();

  // A service of its own driving backend; a null backend stands for a process
  // without a display. For tests: the process's windows go through instance().
  explicit WindowService(std::unique_ptr<WindowBackend> backend);
  // Closes the windows and ends the window thread.
  ~WindowService();
  WindowService(const WindowService&) = delete;
  WindowService& operator=(const WindowService&) = delete;

  // False when the process has no display (neither a reachable X server on
  // DISPLAY, WAYLAND_DISPLAY with QT_QPA_PLATFORM=wayland, nor
  // QT_QPA_PLATFORM=offscreen); says so once on standard error.
  bool available();
  // Shows a copy of image in the window named title, creating the window on
  // first use. Returns at once, except the first images of the process, which
  // wait for the window toolkit to set itself up. False when no window can be
  // shown: no display, an image that cannot be shown, a window that could not
  // be created, or one the user closed, which is not opened again.
  bool show(const std::string& title, const cv::Mat& image);
  // Waits up to timeoutMs milliseconds (not at all when 0 or less) for a key
  // pressed in any window of the process; the key code (27 for escape, 'q'
  // for q, 'Q' for Shift+q or q with Caps Lock) or -1 when none came. Every
  // polling thread gets every key pressed from its first poll on, so each
  // component sees the keys as if it had the windows to itself. Without a
  // display no key comes, and the poll takes its whole time-out all the same.
  int pollKey(int timeoutMs);
  // As pollKey, but only the keys pressed while one of windows had the input
  // focus, so that a component's quit key typed into another component's
  // window leaves it running. Keys whose window cannot be told (no X server,
  // focus outside the process's known windows) still reach every poller.
  int pollKey(int timeoutMs, const std::vector<std::string>& windows);
  // True from the first show until the window is closed by the user or fails.
  bool isOpen(const std::string& title);

private:
  class WindowThread;
  WindowService(std::unique_ptr<WindowBackend> backend, bool stopsAtExit);

  std::unique_ptr<WindowThread> m_thread;
  std::once_flag m_noDisplayReported;
};
}  // namespace platform
