/*
 * Every show and key poll goes through g_display, which starts as the window-service adapter;
 * setDetectDisplay swaps it.
 */
#include "DetectDisplay.h"

#include "platform/WindowService.h"

namespace torso_finder
{
namespace
{
class WindowDisplay : public DetectDisplay
{
public:
  void show(const std::string& title, const cv::Mat& image) override
  {
    platform::WindowService::instance().show(title, image);
  }
  int pollKey(int timeoutMs, const std::vector<std::string>& windows) override
  {
    return platform::WindowService::instance().pollKey(timeoutMs, windows);
  }
};

WindowDisplay g_windowDisplay;
DetectDisplay* g_display = &g_windowDisplay;
}  // namespace

DetectDisplay& detectDisplay()
{
  return *g_display;
}

void setDetectDisplay(DetectDisplay* display)
{
  // Null falls back to the adapter, so detectDisplay never dereferences null.
  g_display = display != nullptr ? display : &g_windowDisplay;
}
}  // namespace torso_finder
