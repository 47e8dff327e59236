// OpenCV's window module (highgui), driven from the window thread only.
#pragma once

#include <memory>
#include <set>

#include "X11WindowWatch.h"
#include "platform/WindowBackend.h"

namespace platform
{
class OpenCvWindowBackend : public WindowBackend
{
public:
  // x11 watches the windows on an X server; null without one.
  explicit OpenCvWindowBackend(std::unique_ptr<X11WindowWatch> x11);

  void show(const std::string& title, const cv::Mat& image) override;
  KeyPress waitKey(int delayMs) override;
  bool isVisible(const std::string& title) override;
  void closeAll() override;

private:
  std::unique_ptr<X11WindowWatch> m_x11;
  std::set<std::string> m_created;
};
}  // namespace platform
