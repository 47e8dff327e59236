#include "Display.h"

#include <cstdlib>
#include <string>

namespace platform
{
namespace
{
std::string environment(const char* name)
{
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}
}  // namespace

Display openDisplay()
{
  Display display;
  const std::string platformName = environment("QT_QPA_PLATFORM");
  if (platformName == "offscreen")
    display.available = true;
  // Qt 5 picks its X11 plugin unless told otherwise, whatever the session.
  else if (platformName.rfind("wayland", 0) == 0)
    display.available = !environment("WAYLAND_DISPLAY").empty();
  else if (!environment("DISPLAY").empty())
  {
    display.x11 = X11WindowWatch::connect();
    display.available = display.x11 != nullptr;
  }
  return display;
}
}  // namespace platform
