#include "X11WindowWatch.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "XcbReply.h"

namespace platform
{
namespace
{
// Top-level windows sit right under the root, or inside a window manager's
// frame one or two levels further down.
constexpr int kSearchDepth = 3;
// A window still not found this long after the first search (a title the
// toolkit wrote otherwise) is not searched for again: each search walks the
// tree. Long enough for a busy X server to map the window.
constexpr auto kSearchFor = std::chrono::seconds(10);
constexpr int kConnectAttempts = 3;
// Toolkits nest their child windows only a few levels deep.
constexpr int kFocusDepth = 8;
// The server sends a key event to every listening client at once, but the
// toolkit may have read and reported its copy before ours is in.
constexpr auto kLatePress = std::chrono::milliseconds(50);

std::vector<xcb_window_t> children(xcb_connection_t* connection, xcb_window_t window)
{
  auto reply = owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
  if (!reply)
    return {};
  const xcb_window_t* first = xcb_query_tree_children(reply.get());
  return std::vector<xcb_window_t>(first, first + xcb_query_tree_children_length(reply.get()));
}

XcbReply<xcb_get_property_reply_t> property(xcb_connection_t* connection, xcb_window_t window,
                                            xcb_atom_t name)
{
  return owned(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
      nullptr));
}
}  // namespace

std::unique_ptr<X11WindowWatch> X11WindowWatch::connect()
{
  for (int attempt = 1;; ++attempt)
  {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) == 0)
      return std::unique_ptr<X11WindowWatch>(new X11WindowWatch(connection));
    xcb_disconnect(connection);
    if (attempt == kConnectAttempts)
      return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

X11WindowWatch::X11WindowWatch(xcb_connection_t* connection)
    : m_connection(connection),
      m_root(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root),
      m_pidAtom(internAtom(connection, "_NET_WM_PID"))
{
}

X11WindowWatch::~X11WindowWatch()
{
  xcb_disconnect(m_connection);
}

bool X11WindowWatch::destroyed(const std::string& title)
{
  Tracked& tracked = m_windows[title];
  if (tracked.window != XCB_WINDOW_NONE)
    return !exists(tracked.window);
  const auto now = std::chrono::steady_clock::now();
  if (!tracked.firstSearch)
    tracked.firstSearch = now;
  if (now - *tracked.firstSearch < kSearchFor)
  {
    tracked.window = find(title);
    if (tracked.window != XCB_WINDOW_NONE)
    {
      // Alongside the toolkit's own selection, which it leaves alone.
      const std::uint32_t events = XCB_EVENT_MASK_KEY_PRESS;
      xcb_change_window_attributes(m_connection, tracked.window, XCB_CW_EVENT_MASK, &events);
      xcb_flush(m_connection);
      m_watchingKeys = true;
    }
  }
  return false;
}

int X11WindowWatch::typedKey(int code)
{
  readKeyPresses();
  std::optional<int> typed = m_letters.typed(code, TypedLetters::Clock::now());
  const auto deadline = TypedLetters::Clock::now() + kLatePress;
  while (!typed && m_watchingKeys && waitForEvents(deadline))
  {
    readKeyPresses();
    typed = m_letters.typed(code, TypedLetters::Clock::now());
  }
  return typed.value_or(code);
}

bool X11WindowWatch::waitForEvents(TypedLetters::Clock::time_point deadline)
{
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - TypedLetters::Clock::now()).count();
  pollfd connection{xcb_get_file_descriptor(m_connection), POLLIN, 0};
  return left > 0 && poll(&connection, 1, static_cast<int>(left)) > 0;
}

void X11WindowWatch::readKeyPresses()
{
  const auto now = TypedLetters::Clock::now();
  while (auto event = owned(xcb_poll_for_event(m_connection)))
  {
    // The top bit marks an event another client sent.
    const int type = event->response_type & 0x7f;
    if (type == XCB_KEY_PRESS)
    {
      const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event.get());
      if (const char letter = letterOf(press->detail))
        m_letters.pressed(letter, press->state, now);
    }
    else if (type == XCB_MAPPING_NOTIFY)
      m_keysyms.clear();
  }
}

char X11WindowWatch::letterOf(xcb_keycode_t key)
{
  if (m_keysyms.empty())
  {
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    auto map = owned(xcb_get_keyboard_mapping_reply(
        m_connection,
        xcb_get_keyboard_mapping(m_connection, setup->min_keycode,
                                 static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1)),
        nullptr));
    if (!map)
      return 0;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(map.get());
    m_keysyms.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(map.get()));
    m_firstKeyCode = setup->min_keycode;
    m_keysymsPerCode = map->keysyms_per_keycode;
  }
  if (key < m_firstKeyCode)
    return 0;
  // The key's first symbol, the one it types without modifiers.
  const std::size_t index = static_cast<std::size_t>(key - m_firstKeyCode) * m_keysymsPerCode;
  return index < m_keysyms.size() ? smallLetter(m_keysyms[index]) : 0;
}

std::string X11WindowWatch::focusedTitle()
{
  auto focus =
      owned(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
  if (!focus)
    return {};
  xcb_window_t window = focus->focus;
  for (int depth = 0; depth < kFocusDepth; ++depth)
  {
    // None and PointerRoot name no window.
    if (window == XCB_WINDOW_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT || window == m_root)
      return {};
    std::string title = titleOf(window);
    if (!title.empty())
      return title;
    auto tree =
        owned(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
    if (!tree)
      return {};
    window = tree->parent;
  }
  return {};
}

std::string X11WindowWatch::titleOf(xcb_window_t window) const
{
  for (const auto& [title, tracked] : m_windows)
    if (tracked.window == window)
      return title;
  return {};
}

xcb_window_t X11WindowWatch::find(const std::string& title)
{
  std::vector<xcb_window_t> level = children(m_connection, m_root);
  for (int depth = 0; depth < kSearchDepth && !level.empty(); ++depth)
  {
    std::vector<xcb_window_t> below;
    for (xcb_window_t window : level)
    {
      if (isOurs(window, title))
        return window;
      const std::vector<xcb_window_t> inner = children(m_connection, window);
      below.insert(below.end(), inner.begin(), inner.end());
    }
    level.swap(below);
  }
  return XCB_WINDOW_NONE;
}

bool X11WindowWatch::isOurs(xcb_window_t window, const std::string& title)
{
  auto name = property(m_connection, window, XCB_ATOM_WM_NAME);
  if (!name || xcb_get_property_value_length(name.get()) != static_cast<int>(title.size()) ||
      std::memcmp(xcb_get_property_value(name.get()), title.data(), title.size()) != 0)
    return false;
  // Another process may show a window of the same title.
  auto pid = property(m_connection, window, m_pidAtom);
  return pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) == 4 &&
         *static_cast<const std::uint32_t*>(xcb_get_property_value(pid.get())) ==
             static_cast<std::uint32_t>(getpid());
}

bool X11WindowWatch::exists(xcb_window_t window)
{
  xcb_generic_error_t* error = nullptr;
  auto attributes = owned(xcb_get_window_attributes_reply(
      m_connection, xcb_get_window_attributes(m_connection, window), &error));
  std::free(error);
  return attributes != nullptr;
}
}  // namespace platform
