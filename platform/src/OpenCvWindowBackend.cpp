#include "OpenCvWindowBackend.h"

#include <opencv2/highgui.hpp>

namespace platform
{
OpenCvWindowBackend::OpenCvWindowBackend(std::unique_ptr<X11WindowWatch> x11)
    : m_x11(std::move(x11))
{
}

void OpenCvWindowBackend::show(const std::string& title, const cv::Mat& image)
{
  // A plain window the size of the image, without the toolbar and status
  // bar, so that the window shows the image pixel for pixel.
  if (m_created.insert(title).second)
    cv::namedWindow(title, cv::WINDOW_AUTOSIZE | cv::WINDOW_GUI_NORMAL);
  cv::imshow(title, image);
}

KeyPress OpenCvWindowBackend::waitKey(int delayMs)
{
  KeyPress key;
  key.code = cv::waitKey(delayMs);
  // Without an X server there is no telling a letter's case nor the window.
  if (m_x11 == nullptr)
    return key;
  key.code = m_x11->typedKey(key.code);
  // Keys follow the input focus.
  if (key.code != -1)
    key.window = m_x11->focusedTitle();
  return key;
}

bool OpenCvWindowBackend::isVisible(const std::string& title)
{
  try
  {
    // A window closed through the window manager is hidden, not destroyed:
    // showing into it again would reopen it.
    if (cv::getWindowProperty(title, cv::WND_PROP_VISIBLE) < 1)
      return false;
  }
  catch (const cv::Exception&)
  {
    return false;
  }
  return m_x11 == nullptr || !m_x11->destroyed(title);
}

void OpenCvWindowBackend::closeAll()
{
  if (m_created.empty())
    return;
  cv::destroyAllWindows();
  // Lets the toolkit carry out the deletions before the thread ends.
  cv::waitKey(1);
}
}  // namespace platform
