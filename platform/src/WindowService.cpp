#include "platform/WindowService.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>

namespace platform
{
namespace
{
bool hasDisplay()
{
  const char* qpa = std::getenv("QT_QPA_PLATFORM");
  if (qpa != nullptr && std::strcmp(qpa, "offscreen") == 0)
    return true;
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x != nullptr && x[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}
}  // namespace

WindowService& WindowService::instance()
{
  static WindowService service;
  return service;
}

bool WindowService::available()
{
  static std::once_flag reported;
  const bool display = hasDisplay();
  if (!display)
    std::call_once(reported, [] {
      std::cerr << "no display: debug windows are not shown" << std::endl;
    });
  return display;
}

// Headless until the window thread lands: nothing is shown, no key comes.
bool WindowService::show(const std::string&, const cv::Mat&)
{
  available();
  return false;
}

int WindowService::pollKey(int)
{
  return -1;
}

bool WindowService::isOpen(const std::string&)
{
  return false;
}
}  // namespace platform
