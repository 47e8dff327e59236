// The window service's thread, key delivery and closing rules, against a
// stand-in toolkit: no display needed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "FakeWindowBackend.h"
#include "platform/WindowService.h"

namespace
{
using testing_support::FakeWindowBackend;
using testing_support::WindowRecord;

class WindowServiceTest : public ::testing::Test
{
protected:
  // A 4 by 6, three-channel, 8-bit image with value in every channel, so image(10) has pixel (10,
  // 10, 10).
  cv::Mat image(unsigned char value = 7) { return cv::Mat(4, 6, CV_8UC3, cv::Scalar::all(value)); }
  // Waits through the record until the fake backend has shown title at least times times; false if
  // waitFor gives up.
  bool shown(const std::string& title, int times = 1)
  {
    return record->waitFor([&] { return record->showCount[title] >= times; });
  }
  // Keys pressed in windows; an empty title where the window cannot be told.
  void pressKeys(std::initializer_list<platform::KeyPress> keys)
  {
    // Appended through update rather than directly, because the service's own thread reads the
    // record at the same time.
    record->update([&] { record->keysToPress.insert(record->keysToPress.end(), keys); });
  }

  // Shared with the fake backend, so the test can read what the service did and steer the backend
  // after the service exists.
  std::shared_ptr<WindowRecord> record = std::make_shared<WindowRecord>();
  // Declared after record because its initialiser uses record, and members are initialised in
  // declaration order.
  std::unique_ptr<platform::WindowService> service =
      std::make_unique<platform::WindowService>(std::make_unique<FakeWindowBackend>(record));
};

TEST_F(WindowServiceTest, EveryWindowCallComesFromOneThreadOfItsOwn)
{
  std::vector<std::thread> components;
  std::set<std::thread::id> callers;
  for (const char* title : {"first", "second"})
    components.emplace_back([&, title] {
      for (int i = 0; i < 20; ++i)
      {
        service->show(title, image(static_cast<unsigned char>(i)));
        service->pollKey(1);
      }
    });
  for (std::thread& component : components)
  {
    // Ids are taken before join, since a joined std::thread reports a default id.
    callers.insert(component.get_id());
    component.join();
  }
  ASSERT_TRUE(shown("first"));
  ASSERT_TRUE(shown("second"));
  // Destroying the service stops its thread and closes all windows, so callingThreads and
  // closedAll are complete only after this.
  service.reset();

  ASSERT_EQ(record->callingThreads.size(), 1u);
  EXPECT_EQ(callers.count(*record->callingThreads.begin()), 0u);
  EXPECT_NE(*record->callingThreads.begin(), std::this_thread::get_id());
  EXPECT_TRUE(record->closedAll);
}

TEST_F(WindowServiceTest, ShowsACopyOfTheImage)
{
  cv::Mat picture = image(10);
  ASSERT_TRUE(service->show("view", picture));
  // Changing the caller's image after show returns must not reach the window: the shown pixel
  // stays (10, 10, 10).
  picture.setTo(cv::Scalar::all(99));

  ASSERT_TRUE(shown("view"));
  std::lock_guard<std::mutex> lock(record->mutex);
  EXPECT_EQ(record->lastImage["view"].at<cv::Vec3b>(0, 0), cv::Vec3b(10, 10, 10));
}

// A process that ended while the toolkit set itself up would crash.
TEST_F(WindowServiceTest, TheFirstImageWaitsForTheToolkitToSetItselfUp)
{
  // The backend's setup takes 100 ms; show must block until the first image is shown, so the count
  // is already one without calling shown.
  record->startUp = std::chrono::milliseconds(100);
  ASSERT_TRUE(service->show("view", image()));
  std::lock_guard<std::mutex> lock(record->mutex);
  EXPECT_EQ(record->showCount["view"], 1);
  EXPECT_GE(record->pumps, 1);
}

TEST_F(WindowServiceTest, AWindowTheUserClosedIsNotOpenedAgain)
{
  ASSERT_TRUE(service->show("view", image()));
  ASSERT_TRUE(shown("view"));
  EXPECT_TRUE(service->isOpen("view"));

  // Acts as the user closing the window; isOpen is polled until the service's thread notices.
  record->update([&] { record->closedByUser.insert("view"); });
  ASSERT_TRUE(record->waitFor([&] { return !service->isOpen("view"); }));

  // A closed title is refused from then on, other titles still open, and the closed window's show
  // count stays at one.
  EXPECT_FALSE(service->show("view", image()));
  EXPECT_TRUE(service->show("other", image()));
  ASSERT_TRUE(shown("other"));
  std::lock_guard<std::mutex> lock(record->mutex);
  EXPECT_EQ(record->showCount["view"], 1);
}

TEST_F(WindowServiceTest, AWindowThatCannotBeCreatedStaysClosedWithOneMessage)
{
  // show still accepts the first image; the failure appears only afterwards, through isOpen and
  // the refusal of the next show.
  record->update([&] { record->failing.insert("broken"); });
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(service->show("broken", image()));
  ASSERT_TRUE(record->waitFor([&] { return !service->isOpen("broken"); }));
  EXPECT_FALSE(service->show("broken", image()));
  const std::string messages = ::testing::internal::GetCapturedStderr();

  EXPECT_NE(messages.find("window \"broken\" could not be shown"), std::string::npos) << messages;
  EXPECT_TRUE(service->show("fine", image()));
  EXPECT_TRUE(shown("fine"));
}

TEST_F(WindowServiceTest, ImagesThatCannotBeShownAreRefusedWithOneMessageAWindow)
{
  const cv::Mat twoChannels(4, 4, CV_8UC2, cv::Scalar::all(1));
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(service->show("view", cv::Mat()));
  EXPECT_FALSE(service->show("view", twoChannels));
  EXPECT_FALSE(service->show("view", cv::Mat()));
  const std::string messages = ::testing::internal::GetCapturedStderr();

  EXPECT_NE(messages.find("window \"view\": cannot show an empty image"), std::string::npos);
  // A single newline, and it is the last character: three refusals for one window print only one
  // message.
  EXPECT_EQ(messages.find('\n'), messages.size() - 1) << messages;
  // The window itself is not spoilt.
  EXPECT_TRUE(service->show("view", image()));
  EXPECT_TRUE(shown("view"));
}

TEST_F(WindowServiceTest, EveryPollingThreadGetsEveryKeyInOrder)
{
  ASSERT_TRUE(service->show("view", image()));  // keys come while a window is open
  std::atomic<int> ready{0};
  std::vector<std::vector<int>> received(2);
  std::vector<std::thread> components;
  for (std::vector<int>& keys : received)
    components.emplace_back([&] {
      // A zero-timeout poll registers the thread as a receiver before any key is pressed.
      service->pollKey(0);  // from here on this thread gets the keys
      ++ready;
      while (keys.size() < 2)
      {
        const int key = service->pollKey(1000);
        // A 1000 ms wait with no key ends the thread early, so the comparison below fails instead
        // of the test hanging.
        if (key == -1)
          return;
        keys.push_back(key);
      }
    });
  while (ready < 2)
    std::this_thread::yield();
  pressKeys({{27, "view"}, {113, ""}});
  for (std::thread& component : components)
    component.join();

  for (const std::vector<int>& keys : received)
    EXPECT_EQ(keys, (std::vector<int>{27, 113}));
}

// Each component asks for the keys of its own windows: a quit key typed into
// one component's window must not stop another.
TEST_F(WindowServiceTest, KeysGoToThePollersOfTheFocusedWindowAndUnknownOnesToAll)
{
  ASSERT_TRUE(service->show("original_image", image()));
  struct Poller
  {
    std::vector<std::string> windows;  // empty: polls every key
    std::vector<int> expected;
    std::vector<int> received;
  };
  // Keys are 113 in original_image, 27 in dst, 120 with no window, 99 in mask: the mask/dst poller
  // gets 27, 120, 99; the original_image poller gets 113, 120; the unrestricted poller gets all
  // four in order.
  std::vector<Poller> pollers{{{"mask", "dst"}, {27, 120, 99}, {}},
                              {{"original_image"}, {113, 120}, {}},
                              {{}, {113, 27, 120, 99}, {}}};
  std::atomic<int> ready{0};
  std::vector<std::thread> components;
  for (Poller& poller : pollers)
    components.emplace_back([&] {
      auto poll = [&](int timeoutMs) {
        return poller.windows.empty() ? service->pollKey(timeoutMs)
                                      : service->pollKey(timeoutMs, poller.windows);
      };
      poll(0);  // from here on this thread gets its keys
      ++ready;
      while (poller.received.size() < poller.expected.size())
      {
        const int key = poll(1000);
        if (key == -1)
          return;
        poller.received.push_back(key);
      }
      // Nothing more comes for it.
      if (poll(100) != -1)
        poller.received.push_back(-2);
    });
  while (ready < 3)
    std::this_thread::yield();
  pressKeys({{113, "original_image"}, {27, "dst"}, {120, ""}, {99, "mask"}});
  for (std::thread& component : components)
    component.join();

  for (const Poller& poller : pollers)
    EXPECT_EQ(poller.received, poller.expected) << ::testing::PrintToString(poller.windows);
}

// With no key pressed, both a zero and a 5 ms poll give -1.
TEST_F(WindowServiceTest, PollingWithoutAKeyGivesMinusOne)
{
  EXPECT_EQ(service->pollKey(0), -1);
  EXPECT_EQ(service->pollKey(5), -1);
}

TEST(WindowServiceWithoutDisplay, ShowsNothingPollsNoKeyAndSaysSoOnce)
{
  // A null backend means no display: nothing is shown, polls give -1, isOpen is false, and "no
  // display" is printed once across all the calls.
  platform::WindowService service(nullptr);
  const cv::Mat picture(3, 3, CV_8UC1, cv::Scalar(0));
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(service.available());
  EXPECT_FALSE(service.show("URG_Data", picture));
  EXPECT_FALSE(service.show("Detect result", picture));
  EXPECT_EQ(service.pollKey(10), -1);
  EXPECT_EQ(service.pollKey(10, {"URG_Data"}), -1);
  EXPECT_FALSE(service.isOpen("URG_Data"));
  const std::string messages = ::testing::internal::GetCapturedStderr();

  EXPECT_NE(messages.find("no display"), std::string::npos);
  EXPECT_EQ(messages.find('\n'), messages.size() - 1) << messages;
}

// A component's cycle lasts at least its key poll, with or without windows:
// a headless poll that returned at once would let a cycle spin at the
// execution context's full rate.
TEST(WindowServiceWithoutDisplay, APollWaitsItsTimeOut)
{
  platform::WindowService service(nullptr);
  // Milliseconds the poll took.
  const auto takes = [](auto poll) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(poll(), -1);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
  };
  // Both the unrestricted poll and one limited to some windows wait at least their 10 ms.
  EXPECT_GE(takes([&] { return service.pollKey(10); }), 10.0);
  EXPECT_GE(takes([&] { return service.pollKey(10, {"mask"}); }), 10.0);
}
}  // namespace
