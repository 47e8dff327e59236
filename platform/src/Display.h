// Whether OpenCV's window module can run in this process: without a display
// it aborts the process at its first window call.
#pragma once

#include <memory>

#include "X11WindowWatch.h"

namespace platform
{
struct Display
{
  bool available = false;
  // The connection that proved the X server answers, kept: an X server
  // resets when its last client leaves and refuses connections meanwhile.
  // Null without an X server (offscreen, Wayland).
  std::unique_ptr<X11WindowWatch> x11;
};

// Available with QT_QPA_PLATFORM=offscreen, with WAYLAND_DISPLAY when
// QT_QPA_PLATFORM selects wayland, or when the X server named by DISPLAY
// answers (a DISPLAY left over from a closed session must not abort us).
Display openDisplay();
}  // namespace platform
