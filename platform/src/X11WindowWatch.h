// Notices this process's windows destroyed by another X client. OpenCV's Qt
// windows only notice a close that goes through the window manager; a window
// destroyed from outside (xdotool windowclose, a crashed window manager) still
// reads as visible there, and drawing into it floods X errors. Watches the
// keys pressed in those windows too, for the case of the letters typed.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TypedLetters.h"

namespace platform
{
class X11WindowWatch
{
public:
  // Null when no X server answers on DISPLAY, after a few tries: a
  // resetting server refuses connections for a moment.
  static std::unique_ptr<X11WindowWatch> connect();
  ~X11WindowWatch();
  X11WindowWatch(const X11WindowWatch&) = delete;
  X11WindowWatch& operator=(const X11WindowWatch&) = delete;

  // True once the top-level window titled title that this process showed is
  // gone from the X server. A window not found (yet) counts as not gone.
  bool destroyed(const std::string& title);
  // The title of this process's top-level window that holds the input focus,
  // itself or through one of its child windows; empty when the focus is
  // elsewhere or the window has not been found on the server yet.
  std::string focusedTitle();
  // code as the toolkit reported it (-1 for none), with a letter in the case
  // it was typed in, as the key events of this process's found windows tell.
  // Call after every wait for a key, with or without one: it reads the
  // events that came meanwhile.
  int typedKey(int code);

private:
  explicit X11WindowWatch(xcb_connection_t* connection);
  // This process's window titled title, searched from the root down through
  // window-manager frames; XCB_WINDOW_NONE when there is none.
  xcb_window_t find(const std::string& title);
  bool isOurs(xcb_window_t window, const std::string& title);
  bool exists(xcb_window_t window);
  // The title of the found window, or empty.
  std::string titleOf(xcb_window_t window) const;
  // Takes the key presses into the found windows from the events that came.
  void readKeyPresses();
  // Waits until more comes from the server; false when nothing came by
  // deadline.
  bool waitForEvents(TypedLetters::Clock::time_point deadline);
  // The small letter the key types, or 0.
  char letterOf(xcb_keycode_t key);

  xcb_connection_t* m_connection;
  xcb_window_t m_root;
  xcb_atom_t m_pidAtom;
  struct Tracked
  {
    xcb_window_t window = XCB_WINDOW_NONE;
    std::optional<std::chrono::steady_clock::time_point> firstSearch;
  };
  std::map<std::string, Tracked> m_windows;
  bool m_watchingKeys = false;  // key presses selected on a found window
  TypedLetters m_letters;
  // The server's keyboard map, fetched when first needed and again after it
  // changes: m_keysymsPerCode symbols a key code from m_firstKeyCode on.
  std::vector<xcb_keysym_t> m_keysyms;
  xcb_keycode_t m_firstKeyCode = 0;
  int m_keysymsPerCode = 0;
};
}  // namespace platform
