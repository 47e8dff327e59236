// The worker thread's life: one per activation, ended and joined by the
// deactivation, the next activation after an error exit, or the destruction.
#include <regex>

#include "HueMaskFixture.h"

namespace
{
class WorkerLifeTest : public HueMaskTest
{
protected:
  // Activates and waits until the worker has made a pass.
  void startWorker()
  {
    ASSERT_EQ(harness.activate(), RTC::RTC_OK);
    ASSERT_TRUE(surroundings->awaitPauses(surroundings->pauses() + 1));
  }
  void quitWithKey()
  {
    surroundings->pressKey('q');
    harness.tick();
    ASSERT_EQ(harness.state(), RTC::ERROR_STATE);
  }
};

TEST_F(WorkerLifeTest, EachActivationRunsOneWorkerThatDeactivationEnds)
{
  testing::internal::CaptureStdout();
  startWorker();
  EXPECT_EQ(surroundings->liveWorkers(), 1);
  ASSERT_EQ(harness.deactivate(), RTC::RTC_OK);
  EXPECT_EQ(surroundings->liveWorkers(), 0);

  startWorker();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(surroundings->liveWorkers(), 1);
  EXPECT_EQ(surroundings->workersStarted(), 2);

  const std::regex started("Detect Thread Start\n\\[[0-9]+\\]thread_id1=[0-9]+\n");
  EXPECT_EQ(
      std::distance(std::sregex_iterator(out.begin(), out.end(), started), std::sregex_iterator()),
      2)
      << out;
}

TEST_F(WorkerLifeTest, QuitKeyEndsTheCycleWithAnError)
{
  ASSERT_EQ(harness.activate(), RTC::RTC_OK);
  for (int key : {int('Q'), 27, int('x')})
  {
    surroundings->pressKey(key);
    harness.tick();
    EXPECT_EQ(harness.state(), RTC::ACTIVE_STATE) << "key " << key;
  }
  EXPECT_EQ(surroundings->keyPollTimeouts.back(), 10);
  // Only its own windows' keys: a q meant for another component stays there.
  EXPECT_EQ(surroundings->keyPollWindows.back(), (std::vector<std::string>{"mask", "dst"}));
  quitWithKey();
}

// The middleware leaves the error state without a deactivation, so the
// worker of the ended activation is still running when the next one starts.
TEST_F(WorkerLifeTest, ActivationAfterQuitAndResetRunsOneWorker)
{
  startWorker();
  quitWithKey();
  ASSERT_EQ(harness.reset(), RTC::RTC_OK);

  startWorker();
  EXPECT_EQ(surroundings->liveWorkers(), 1);
  EXPECT_EQ(surroundings->workersStarted(), 2);
  EXPECT_EQ(differingPixels(imageOf(maskOf(uniformFrame(kRed))), uniformMask(true)), 0);
}

// Shutting the manager down deactivates an active component before deleting it.
TEST_F(WorkerLifeTest, ShutdownEndsTheWorkerOfAnActiveComponent)
{
  startWorker();
  RTC::Manager::terminate();
  EXPECT_EQ(surroundings->liveWorkers(), 0);
}

// A component in the error state is deleted without a deactivation.
TEST_F(WorkerLifeTest, DestructionEndsTheWorkerLeftByAnErrorExit)
{
  startWorker();
  quitWithKey();
  EXPECT_EQ(surroundings->liveWorkers(), 1);
  RTC::Manager::terminate();
  EXPECT_EQ(surroundings->liveWorkers(), 0);
}

TEST_F(WorkerLifeTest, MaskFinishedBeforeDeactivationIsNeverPublished)
{
  ASSERT_EQ(harness.activate(), RTC::RTC_OK);
  send(uniformFrame(kRed));
  harness.tick();
  settle();  // a mask of the frame is finished and waits
  // The worker can finish one while the cycle still runs, which then
  // publishes it; the next is the one that waits.
  takePublished();
  ASSERT_EQ(harness.deactivate(), RTC::RTC_OK);

  ASSERT_EQ(harness.activate(), RTC::RTC_OK);
  EXPECT_TRUE(publishedOverCycles().empty()) << "neither the old mask nor the old frame counts";

  EXPECT_EQ(differingPixels(imageOf(maskOf(uniformFrame(kGreen))), uniformMask(false)), 0);
}

TEST_F(WorkerLifeTest, NoFrameNoMask)
{
  ASSERT_EQ(harness.activate(), RTC::RTC_OK);
  EXPECT_TRUE(publishedOverCycles().empty());
  EXPECT_EQ(harness.state(), RTC::ACTIVE_STATE);
}

TEST_F(WorkerLifeTest, MasksOfTheLastFrameKeepComing)
{
  ASSERT_EQ(harness.activate(), RTC::RTC_OK);
  maskOf(uniformFrame(kRed));
  for (int cycle = 0; cycle < 3; ++cycle)
  {
    settle();
    harness.tick();
    const std::vector<RTC::CameraImage> masks = takePublished();
    ASSERT_EQ(masks.size(), 1u);
    EXPECT_EQ(differingPixels(imageOf(masks.back()), uniformMask(true)), 0);
  }
}

TEST_F(WorkerLifeTest, ThresholdsAreTakenAtActivation)
{
  ASSERT_EQ(harness.activate(), RTC::RTC_OK);
  harness.configure("minH", "20");
  harness.configure("maxH", "10");
  EXPECT_EQ(differingPixels(imageOf(maskOf(uniformFrame(kRed))), uniformMask(true)), 0);

  ASSERT_EQ(harness.deactivate(), RTC::RTC_OK);
  ASSERT_EQ(harness.activate(), RTC::RTC_OK);
  EXPECT_EQ(differingPixels(imageOf(maskOf(uniformFrame(kRed))), uniformMask(false)), 0);
}

TEST_F(WorkerLifeTest, ShowFlagCountsFromTheNextMask)
{
  ASSERT_EQ(harness.activate(), RTC::RTC_OK);
  maskOf(uniformFrame(kRed));
  EXPECT_TRUE(surroundings->shown.empty());

  harness.configure("show_detected_image", "1");
  const RTC::CameraImage published = maskOf(uniformFrame(kRed));
  ASSERT_GE(surroundings->shown.size(), 2u);
  const testing_support::FakeSurroundings::Shown& mask =
      surroundings->shown[surroundings->shown.size() - 2];
  const testing_support::FakeSurroundings::Shown& dst = surroundings->shown.back();
  EXPECT_EQ(mask.title, "mask");
  EXPECT_EQ(differingPixels(mask.image, imageOf(published)), 0);
  EXPECT_EQ(dst.title, "dst");
  // The frame ANDed with the mask: red loses nothing but its blue, which was 0.
  EXPECT_EQ(differingPixels(dst.image, uniformImage(cv::Vec3b(0, 0, 205))), 0);

  harness.configure("show_detected_image", "0");
  harness.tick();
  surroundings->shown.clear();
  maskOf(uniformFrame(kRed));
  EXPECT_TRUE(surroundings->shown.empty());
}
}  // namespace
