// Real OpenCV windows on an X server, driven by xdotool. Skipped without a
// display; CTest runs this program under a virtual X server as well.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

#include "DesktopUser.h"
#include "platform/WindowService.h"

namespace
{
using testing_support::DesktopUser;

constexpr auto kPatience = std::chrono::seconds(30);

cv::Mat picture(int shade)
{
  return cv::Mat(120, 160, CV_8UC3, cv::Scalar(shade % 256, 80, 160));
}

class WindowsOnDisplay : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!DesktopUser::present())
      GTEST_SKIP() << "no X display: CTest runs these under a virtual X server";
  }

  // Keeps showing, as a component does every cycle, until the service
  // refuses; false when it never does.
  bool showUntilRefused(const std::string& title)
  {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (int shade = 0; std::chrono::steady_clock::now() < deadline; ++shade)
    {
      if (!windows.show(title, picture(shade)))
        return true;
      windows.pollKey(10);
    }
    return false;
  }

  platform::WindowService& windows = platform::WindowService::instance();
  DesktopUser user;
};

TEST_F(WindowsOnDisplay, KeysPressedInAWindowReachThePoller)
{
  windows.pollKey(0);
  ASSERT_TRUE(windows.show("keys", picture(0)));
  const std::string id = user.waitForWindow("keys");
  ASSERT_FALSE(id.empty());

  user.pressKey(id, "q");
  user.pressKey(id, "Escape");
  EXPECT_EQ(windows.pollKey(5000), 113);
  EXPECT_EQ(windows.pollKey(5000), 27);
  EXPECT_EQ(windows.pollKey(0), -1);
}

// The toolkit reports a letter key as its small letter whatever the
// modifiers; a person who types Q, with Shift or with Caps Lock, means Q.
TEST_F(WindowsOnDisplay, CapitalLettersComeAsCapitals)
{
  windows.pollKey(0);
  ASSERT_TRUE(windows.show("letters", picture(0)));
  const std::string id = user.waitForWindow("letters");
  ASSERT_FALSE(id.empty());

  // The next letter that comes; Shift and Caps Lock come as keys of their
  // own. One key waits for the one before it: of the keys that come within
  // one wait the toolkit reports only the last.
  const auto nextLetter = [&] {
    for (;;)
    {
      const int key = windows.pollKey(5000);
      if (key == -1 || (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z'))
        return key;
    }
  };
  user.pressKey(id, "Q");  // Shift+q
  EXPECT_EQ(nextLetter(), 'Q');
  user.pressKey(id, "Caps_Lock");
  user.pressKey(id, "q");
  EXPECT_EQ(nextLetter(), 'Q');
  user.pressKey(id, "Q");  // Shift+q with Caps Lock
  EXPECT_EQ(nextLetter(), 'q');
  user.pressKey(id, "Caps_Lock");
  user.pressKey(id, "q");
  EXPECT_EQ(nextLetter(), 'q');
}

TEST_F(WindowsOnDisplay, APollerOfSomeWindowsGetsOnlyTheKeysTypedIntoThem)
{
  const std::vector<std::string> mine{"mine"};
  windows.pollKey(0, mine);
  ASSERT_TRUE(windows.show("mine", picture(0)));
  ASSERT_TRUE(windows.show("other", picture(0)));
  const std::string mineId = user.waitForWindow("mine");
  const std::string otherId = user.waitForWindow("other");
  ASSERT_FALSE(mineId.empty());
  ASSERT_FALSE(otherId.empty());

  user.pressKey(otherId, "q");
  user.pressKey(mineId, "Escape");
  EXPECT_EQ(windows.pollKey(5000, mine), 27);
  EXPECT_EQ(windows.pollKey(0, mine), -1);
}

TEST_F(WindowsOnDisplay, TheWindowShowsTheImagePixelForPixel)
{
  cv::Mat image(90, 120, CV_8UC3, cv::Scalar(0, 0, 0));
  image.at<cv::Vec3b>(0, 0) = cv::Vec3b(1, 2, 3);
  image.at<cv::Vec3b>(89, 119) = cv::Vec3b(250, 0, 7);
  ASSERT_TRUE(windows.show("pixels", image));
  const std::string id = user.waitForWindow("pixels");
  ASSERT_FALSE(id.empty());

  const cv::Mat shown = user.waitForPicture(id, [&](const cv::Mat& picture) {
    return picture.size() == image.size() && cv::norm(picture, image, cv::NORM_INF) == 0;
  });
  ASSERT_EQ(shown.size(), image.size());
  EXPECT_EQ(cv::norm(shown, image, cv::NORM_INF), 0);
}

TEST_F(WindowsOnDisplay, AWindowDestroyedFromOutsideIsNotOpenedAgain)
{
  ASSERT_TRUE(windows.show("destroyed", picture(0)));
  const std::string id = user.waitForWindow("destroyed");
  ASSERT_FALSE(id.empty());
  EXPECT_TRUE(windows.isOpen("destroyed"));

  user.destroyWindow(id);

  ASSERT_TRUE(showUntilRefused("destroyed"));
  EXPECT_FALSE(windows.isOpen("destroyed"));
  EXPECT_FALSE(windows.show("destroyed", picture(1)));
  windows.pollKey(100);
  EXPECT_EQ(user.windowsTitled("destroyed"), 0);
}

TEST_F(WindowsOnDisplay, AWindowClosedWithItsCloseButtonIsNotOpenedAgain)
{
  ASSERT_TRUE(windows.show("closed", picture(0)));
  const std::string id = user.waitForWindow("closed");
  ASSERT_FALSE(id.empty());

  user.clickCloseButton(id);

  ASSERT_TRUE(showUntilRefused("closed"));
  EXPECT_FALSE(windows.isOpen("closed"));
  windows.pollKey(100);
  EXPECT_EQ(user.windowsTitled("closed"), 0);
}

TEST_F(WindowsOnDisplay, TwoComponentsShowAndPollAtTheSameTime)
{
  struct Component
  {
    std::string title;
    std::set<int> keys;
    int shown = 0;
  };
  std::vector<Component> components{{"component A", {}, 0}, {"component B", {}, 0}};
  std::atomic<int> polling{0};
  std::atomic<bool> keysSent{false};
  std::vector<std::thread> threads;
  for (Component& component : components)
    threads.emplace_back([&] {
      windows.pollKey(0);
      ++polling;
      const auto deadline = std::chrono::steady_clock::now() + kPatience;
      while (std::chrono::steady_clock::now() < deadline &&
             !(keysSent && component.keys.size() == 2))
      {
        component.shown += windows.show(component.title, picture(component.shown)) ? 1 : 0;
        const int key = windows.pollKey(10);
        if (key != -1)
          component.keys.insert(key);
      }
    });
  while (polling < 2)
    std::this_thread::yield();
  const std::string idA = user.waitForWindow("component A");
  const std::string idB = user.waitForWindow("component B");
  user.pressKey(idA, "q");
  user.pressKey(idB, "Escape");
  keysSent = true;
  for (std::thread& thread : threads)
    thread.join();

  ASSERT_FALSE(idA.empty());
  ASSERT_FALSE(idB.empty());
  for (const Component& component : components)
  {
    EXPECT_EQ(component.keys, (std::set<int>{27, 113})) << component.title;
    EXPECT_GT(component.shown, 1) << component.title;
  }
}

// Run in a process of its own by the next test: shows a window and ends at
// once, leaving the window for the exit to close.
TEST_F(WindowsOnDisplay, ExitChild)
{
  if (std::getenv("WINDOW_EXIT_CHILD") == nullptr)
    GTEST_SKIP() << "run by ProcessWithOpenWindowsExitsCleanly";
  ASSERT_TRUE(windows.show("left open", picture(0)));
}

TEST_F(WindowsOnDisplay, ProcessWithOpenWindowsExitsCleanly)
{
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  const int status = std::system((std::string("WINDOW_EXIT_CHILD=1 ") + self +
                                  " --gtest_filter=WindowsOnDisplay.ExitChild >/dev/null 2>&1")
                                     .c_str());
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
}  // namespace
