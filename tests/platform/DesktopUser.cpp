#include "DesktopUser.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "XcbReply.h"

namespace testing_support
{
namespace
{
constexpr auto kPatience = std::chrono::seconds(30);

std::string output(const std::string& command)
{
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r"))
  {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
      text += buffer;
    pclose(pipe);
  }
  return text;
}

std::string firstLine(const std::string& text)
{
  return text.substr(0, text.find('\n'));
}

// One window id a line.
std::string searchVisible(const std::string& title)
{
  return output("xdotool search --all --onlyvisible --pid " + std::to_string(getpid()) +
                " --name '^" + title + "$' 2>/dev/null");
}
}  // namespace

bool DesktopUser::present()
{
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && display[0] != '\0' &&
         std::system("xdotool getdisplaygeometry >/dev/null 2>&1") == 0;
}

std::string DesktopUser::waitForWindow(const std::string& title)
{
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  std::string id = firstLine(searchVisible(title));
  while (id.empty() && std::chrono::steady_clock::now() < deadline)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    id = firstLine(searchVisible(title));
  }
  // A person takes a moment to see a new window before acting on it; the
  // service looks the window up on the X server in its first pumps.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  return id;
}

int DesktopUser::windowsTitled(const std::string& title)
{
  const std::string ids = searchVisible(title);
  return static_cast<int>(std::count(ids.begin(), ids.end(), '\n'));
}

cv::Mat DesktopUser::capture(const std::string& windowId)
{
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const auto window = static_cast<xcb_window_t>(std::stoul(windowId));
  cv::Mat picture;
  auto geometry = platform::owned(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
  if (geometry && geometry->depth == 24)
  {
    auto image = platform::owned(
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                          geometry->width, geometry->height, ~0u),
                            nullptr));
    // Depth 24 comes as 32-bit pixels, blue first.
    if (image && xcb_get_image_data_length(image.get()) == geometry->width * geometry->height * 4)
      cv::cvtColor(
          cv::Mat(geometry->height, geometry->width, CV_8UC4, xcb_get_image_data(image.get())),
          picture, cv::COLOR_BGRA2BGR);
  }
  xcb_disconnect(connection);
  return picture;
}

cv::Mat DesktopUser::waitForPicture(const std::string& windowId,
                                    const std::function<bool(const cv::Mat&)>& wanted)
{
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  cv::Mat picture = capture(windowId);
  while (!wanted(picture) && std::chrono::steady_clock::now() < deadline)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    picture = capture(windowId);
  }
  return picture;
}

bool DesktopUser::focus(const std::string& windowId)
{
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  // Bounded each: a window that never takes the focus must not hang the test.
  while (firstLine(output("xdotool getwindowfocus 2>/dev/null")) != windowId)
  {
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    std::system(("timeout 5 xdotool windowfocus --sync " + windowId + " >/dev/null 2>&1").c_str());
  }
  return true;
}

void DesktopUser::pressKey(const std::string& windowId, const std::string& keyName)
{
  // Keys go where the input focus is, and the process tells its windows'
  // keys apart by the focus: the window gets it first, as a click gives it.
  // Only into the focused window is a key typed for real; one sent to
  // another is an event that, among others, does not switch Caps Lock.
  if (!focus(windowId))
  {
    ADD_FAILURE() << "waited " << kPatience.count() << " s for window " << windowId
                  << " to take the input focus, to press " << keyName << " in it";
    return;
  }
  std::system(("xdotool key --window " + windowId + " " + keyName).c_str());
}

void DesktopUser::destroyWindow(const std::string& windowId)
{
  std::system(("xdotool windowclose " + windowId).c_str());
}

void DesktopUser::clickCloseButton(const std::string& windowId)
{
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = static_cast<xcb_window_t>(std::stoul(windowId));
  message.type = platform::internAtom(connection, "WM_PROTOCOLS");
  message.data.data32[0] = platform::internAtom(connection, "WM_DELETE_WINDOW");
  message.data.data32[1] = XCB_CURRENT_TIME;
  // Waits for the server to take the request: one sent right before a
  // disconnect can be lost.
  std::free(xcb_request_check(
      connection, xcb_send_event_checked(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                                         reinterpret_cast<const char*>(&message))));
  xcb_disconnect(connection);
}
}  // namespace testing_support
