// The debug windows of the whole system in one process, on a real X
// display: each shows its picture, and the keys a person presses in them end
// the components that watch for those keys. Skipped without a display; CTest
// runs this program under a virtual X server as well.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <opencv2/core.hpp>

#include "DesktopUser.h"
#include "PeopleFinderSystem.h"

namespace
{
using namespace system_test;
using testing_support::DesktopUser;

const std::vector<std::string> kWindowTitles{"URG_Data", "Detect result", "mask", "dst",
                                             "original_image"};

// The id of the mapped window titled title (the X server is the test's
// own: every window on it is the system's); empty while there is none.
std::string visibleWindow(const std::string& title)
{
  std::string id;
  if (FILE* pipe =
          popen(("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null").c_str(), "r"))
  {
    char line[64] = "";
    if (std::fgets(line, sizeof line, pipe) != nullptr)
      id = line;
    pclose(pipe);
  }
  return id.substr(0, id.find('\n'));
}

// Something drawn: not one colour all over.
bool showsAPicture(const cv::Mat& picture)
{
  if (picture.empty())
    return false;
  cv::Scalar mean, spread;
  cv::meanStdDev(picture, mean, spread);
  return spread[0] + spread[1] + spread[2] > 0.0;
}

class DebugWindows : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!DesktopUser::present())
      GTEST_SKIP() << "no X display: CTest runs these under a virtual X server";
    host = &system.startInOneProcess({"TorsoFinder.conf.default.show_detected_image:1",
                                      "HueMask.conf.default.show_detected_image:1",
                                      "ScanCluster.conf.default.show_detection_result:1"});
  }

  // The window titled title once it is on the screen, in front, with its
  // picture: what a person sees before acting on it. Empty, and a test
  // failure, when it does not come.
  std::string lookAt(const std::string& title)
  {
    std::string id;
    remote_test::eventually([&] { return !(id = visibleWindow(title)).empty(); });
    if (id.empty())
    {
      ADD_FAILURE() << "waited " << middleware_test::kPatience.count() << " s for a window titled "
                    << title << " on the screen\n"
                    << host->describe();
      return id;
    }
    // The windows open over one another: the one looked at comes to the
    // front first, as a person's click brings it.
    std::system(("xdotool windowraise " + id).c_str());
    user.waitForPicture(id, showsAPicture);
    return id;
  }

  // Presses key in the window until instance ends in Error. A key pressed
  // the moment a window appears can go before the toolkit takes the
  // window's keys: a person presses again.
  ::testing::AssertionResult pressUntilError(const std::string& windowId, const std::string& key,
                                             const std::string& instance)
  {
    std::string listed;
    const bool ended = remote_test::eventually([&] {
      user.pressKey(windowId, key);
      listed = system.list();
      return system_test::listsState(listed, instance, "Error");
    });
    if (ended)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pressed " << key << " for " << middleware_test::kPatience.count()
           << " s waiting for " << instance << " to be listed in Error; "
           << "the last list:\n"
           << listed << host->describe();
  }

  void expectStates(const std::vector<std::string>& instances, const std::string& state)
  {
    const std::string listed = system.list();
    for (const std::string& instance : instances)
      EXPECT_TRUE(system_test::listsState(listed, instance, state))
          << instance << " is not " << state << ":\n"
          << listed;
  }

  PeopleFinderSystem system;
  remote_test::ChildProcess* host = nullptr;
  DesktopUser user;
};

TEST_F(DebugWindows, EveryWindowShowsItsPicture)
{
  for (const std::string& title : kWindowTitles)
  {
    const std::string id = lookAt(title);
    ASSERT_FALSE(id.empty()) << title << " did not appear";
    EXPECT_TRUE(showsAPicture(user.capture(id))) << title;
  }
}

TEST_F(DebugWindows, QInTheFusionViewEndsTheFusionAlone)
{
  const std::string id = lookAt("original_image");
  ASSERT_FALSE(id.empty());
  EXPECT_TRUE(pressUntilError(id, "q", "PresenceFusion0"));
  // A key goes to the component whose window had the focus: the skin
  // detector, which quits on q as well, keeps running.
  expectStates({"CameraPlayer0", "RangePlayer0", "FaceDetector0", "ScanCluster0", "HueMask0",
                "TorsoFinder0"},
               "Active");
}

TEST_F(DebugWindows, CapitalQEndsNeitherTheFusionNorTheSkinDetector)
{
  const std::string fusionView = lookAt("original_image");
  const std::string maskView = lookAt("mask");
  ASSERT_FALSE(fusionView.empty());
  ASSERT_FALSE(maskView.empty());

  // Q typed with Shift, or with Caps Lock, is another key than q. Typed
  // again and again: the first can come before the toolkit takes the
  // window's keys. One key a press: of keys that come together the toolkit
  // reports only the last.
  const std::vector<std::string> capitals[] = {{"Q"}, {"Caps_Lock", "q", "Caps_Lock"}};
  const auto typeCapital = [&](const std::string& windowId, int way) {
    for (const std::string& key : capitals[way])
      user.pressKey(windowId, key);
  };
  std::string listed;
  for (int round = 0; round < 10; ++round)
  {
    typeCapital(fusionView, round % 2);
    typeCapital(maskView, (round + 1) % 2);
    listed = system.list();
    if (!listsState(listed, "PresenceFusion0", "Active") ||
        !listsState(listed, "HueMask0", "Active"))
      break;
  }
  EXPECT_TRUE(listsState(listed, "PresenceFusion0", "Active")) << listed;
  EXPECT_TRUE(listsState(listed, "HueMask0", "Active")) << listed;

  // The windows do take keys: q ends either.
  EXPECT_TRUE(pressUntilError(fusionView, "q", "PresenceFusion0"));
  EXPECT_TRUE(pressUntilError(maskView, "q", "HueMask0"));
}

TEST_F(DebugWindows, EscapeInTheDetectionViewEndsTheUpperBodyDetectorAlone)
{
  const std::string id = lookAt("Detect result");
  ASSERT_FALSE(id.empty());
  EXPECT_TRUE(pressUntilError(id, "Escape", "TorsoFinder0"));
  expectStates({"CameraPlayer0", "RangePlayer0", "FaceDetector0", "ScanCluster0", "HueMask0",
                "PresenceFusion0"},
               "Active");
}
}  // namespace
