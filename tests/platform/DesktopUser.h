// A person at the X desktop, played by xdotool: finds this process's
// windows, presses keys in them and closes them.
#pragma once

#include <opencv2/core.hpp>

#include <functional>
#include <string>

namespace testing_support
{
class DesktopUser
{
public:
  // True when an X server answers and xdotool can drive it.
  static bool present();

  // The X id of this process's window titled title once it is on the screen,
  // waiting up to half a minute for it; empty when it does not come.
  std::string waitForWindow(const std::string& title);
  // How many windows of this process titled title are on the screen now.
  int windowsTitled(const std::string& title);
  // What the window shows on the screen, in blue-green-red; empty when it
  // cannot be read.
  cv::Mat capture(const std::string& windowId);
  // Captures the window until its picture meets wanted, for up to half a
  // minute: a shown image reaches the screen a moment later. The last capture.
  cv::Mat waitForPicture(const std::string& windowId,
                         const std::function<bool(const cv::Mat&)>& wanted);
  // Gives the window the input focus, then presses the key in it; a test
  // failure when the window does not take the focus.
  void pressKey(const std::string& windowId, const std::string& keyName);
  // Destroys the window from outside, as xdotool windowclose does.
  void destroyWindow(const std::string& windowId);
  // Asks the window to close as a window manager does when its close button
  // is clicked (WM_DELETE_WINDOW).
  void clickCloseButton(const std::string& windowId);

private:
  // True once the window holds the input focus, which it is given until
  // then, for half a minute at most.
  static bool focus(const std::string& windowId);
};
}  // namespace testing_support
