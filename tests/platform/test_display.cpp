// When the process counts as having a display: OpenCV's window module aborts
// the process at its first call otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "Display.h"

namespace
{
// The three variables each case controls; any of them a case does not name is unset for it, so the
// machine's own display settings cannot leak into a case.
const char* const kVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

// Sets the display variables for one case and puts them back afterwards.
class DisplayEnvironment
{
public:
  // Saves whichever variables are set now, then sets the case's values and unsets the rest; an
  // empty string is set, not unset, which the EmptyDisplay case relies on.
  explicit DisplayEnvironment(const std::map<std::string, std::string>& values)
  {
    for (const char* name : kVariables)
    {
      if (const char* old = std::getenv(name))
        m_saved[name] = old;
      auto value = values.find(name);
      if (value == values.end())
        unsetenv(name);
      else
        setenv(name, value->second.c_str(), 1);
    }
  }
  // Puts each variable back to its saved value, or unsets it when it was unset before, so one
  // case's settings never reach the next.
  ~DisplayEnvironment()
  {
    for (const char* name : kVariables)
    {
      auto old = m_saved.find(name);
      if (old == m_saved.end())
        unsetenv(name);
      else
        setenv(name, old->second.c_str(), 1);
    }
  }

private:
  std::map<std::string, std::string> m_saved;
};

struct DisplayCase
{
  const char* name;
  std::map<std::string, std::string> variables;
  bool available;
};

class DisplayTest : public ::testing::TestWithParam<DisplayCase>
{
};

// The environment object lives for the whole test body, so openDisplay sees the case's variables,
// and they are restored when the test ends.
TEST_P(DisplayTest, CountsOnlyADisplayTheWindowsCanUse)
{
  DisplayEnvironment environment(GetParam().variables);
  EXPECT_EQ(platform::openDisplay().available, GetParam().available);
}

// The cases expect that a set DISPLAY alone is not enough when no X server answers, and that
// WAYLAND_DISPLAY counts only together with QT_QPA_PLATFORM=wayland; the last argument names each
// test after its case's name.
INSTANTIATE_TEST_SUITE_P(
    Environments, DisplayTest,
    ::testing::Values(
        DisplayCase{"Nothing", {}, false}, DisplayCase{"EmptyDisplay", {{"DISPLAY", ""}}, false},
        DisplayCase{"XServerThatDoesNotAnswer", {{"DISPLAY", ":4321"}}, false},
        DisplayCase{"Offscreen", {{"QT_QPA_PLATFORM", "offscreen"}}, true},
        DisplayCase{"WaylandWithoutQtWayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, false},
        DisplayCase{"WaylandForQt",
                    {{"WAYLAND_DISPLAY", "wayland-0"}, {"QT_QPA_PLATFORM", "wayland"}},
                    true},
        DisplayCase{"QtWaylandWithoutWayland", {{"QT_QPA_PLATFORM", "wayland"}}, false}),
    [](const ::testing::TestParamInfo<DisplayCase>& paramInfo) { return paramInfo.param.name; });
}  // namespace
