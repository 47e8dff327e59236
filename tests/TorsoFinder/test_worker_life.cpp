// The worker thread: one per activation, never two, gone when the component
// is deactivated or destroyed, its unpublished result gone with it.
#include "TorsoFinderFixture.h"

namespace
{
class WorkerLifeTest : public torso_test::TorsoFinderTest
{
protected:
  // Asserting the error state here lets each caller rely on it before resetting or destroying the
  // component.
  void pressEscape()
  {
    surroundings->pressKey(27);
    harness->tick();
    ASSERT_EQ(harness->state(), RTC::ERROR_STATE);
  }
};

TEST_F(WorkerLifeTest, StartsAtActivationAndIsJoinedAtDeactivation)
{
  host();
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(harness->activate(), RTC::RTC_OK);
  const std::string output = ::testing::internal::GetCapturedStdout();
  // awaitPauses(1) waits until the worker reaches its first pause, so liveWorkers counts a thread
  // that has really started.
  ASSERT_TRUE(surroundings->awaitPauses(1));
  EXPECT_EQ(surroundings->liveWorkers(), 1);
  // rfind from position 0 checks that stdout starts with the start line. The bracketed thread id
  // follows it.
  EXPECT_EQ(output.rfind("Detect Thread Start\n[", 0), 0u) << output;
  EXPECT_NE(output.find("]thread_id1="), std::string::npos) << output;

  ASSERT_EQ(harness->deactivate(), RTC::RTC_OK);
  EXPECT_EQ(surroundings->liveWorkers(), 0);
}

TEST_F(WorkerLifeTest, NeverRunsTwiceAcrossEscapeResetAndReactivation)
{
  host();
  // Two rounds of activate, escape and reset come before a third activation. mostLiveWorkers at
  // the end shows that no two workers overlapped at any point.
  for (int round = 1; round <= 2; ++round)
  {
    activateAndAwaitFirstPass();
    pressEscape();
    ASSERT_EQ(harness->reset(), RTC::RTC_OK);
  }
  activateAndAwaitFirstPass();
  EXPECT_EQ(surroundings->liveWorkers(), 1);
  ASSERT_EQ(harness->deactivate(), RTC::RTC_OK);

  EXPECT_EQ(surroundings->liveWorkers(), 0);
  EXPECT_EQ(surroundings->mostLiveWorkers(), 1);
}

TEST_F(WorkerLifeTest, DestroyingAComponentLeftInTheErrorStateJoinsItsWorker)
{
  host();
  activateAndAwaitFirstPass();
  pressEscape();
  EXPECT_EQ(surroundings->liveWorkers(), 1) << "the error state does not deactivate";

  // Resetting the pointer destroys the harness and its component without deactivation, and the
  // worker must already be joined when that returns.
  harness.reset();
  EXPECT_EQ(surroundings->liveWorkers(), 0);
}

TEST_F(WorkerLifeTest, DestroyingAnActiveComponentWithoutDeactivationJoinsItsWorker)
{
  // The module's own create and delete functions build the component here instead of a manager, so
  // nothing deactivates it before TorsoFinderDelete.
  RTC::RTObject_impl* component = TorsoFinderCreate(nullptr);
  ASSERT_NE(component, nullptr);
  dynamic_cast<TorsoFinder&>(*component).setSurroundings(surroundings);
  ASSERT_EQ(component->onInitialize(), RTC::RTC_OK);
  // The cascade is set and applied before onActivated, because activation fails on the default
  // relative path.
  ASSERT_EQ(component->configuration().requestChange("haarcascade", UPPERBODY_CASCADE).verdict,
            RTC::ConfigAdmin::Change::Taken);
  component->configuration().applyPending();
  ASSERT_EQ(component->onActivated(0), RTC::RTC_OK);
  ASSERT_TRUE(surroundings->awaitPauses(1));
  EXPECT_EQ(surroundings->liveWorkers(), 1);

  TorsoFinderDelete(component);
  EXPECT_EQ(surroundings->liveWorkers(), 0);
  // Deleting a null component must be harmless.
  EXPECT_NO_THROW(TorsoFinderDelete(nullptr));
}

// The next activation searches the scene moved within a larger frame, so a
// body where the scene first was can only come from the earlier result.
class LeftResultTest : public WorkerLifeTest
{
protected:
  void activateOnMovedScene()
  {
    // The shifted scene is queued before activation, so the first pass of the new worker searches
    // it.
    send(torso_test::placedInLargerFrame(torso_test::loadFrame("vtest_544.png"), kOffset));
    activateAndAwaitFirstPass();
  }
  void expectOnlyTheMovedScenesBody()
  {
    harness->tick();
    const std::vector<RTC::PointCloud> batch = published();
    const torso_test::Corners first = torso_test::frameCorners(torso_test::kBody544);
    // The body must appear at the shifted place and not at the original one, which shows the batch
    // came from the new search.
    EXPECT_TRUE(torso_test::anyBodyNear(batch, torso_test::shifted(first, kOffset)));
    EXPECT_FALSE(torso_test::anyBodyNear(batch, first));
  }

  // A body at (x, y) in the original frame is expected at (x+160, y+120) in the larger one.
  const cv::Point kOffset{160, 120};
};

TEST_F(LeftResultTest, AResultLeftAtDeactivationIsNeverPublished)
{
  host();
  activateOn(torso_test::loadFrame("vtest_544.png"));
  ASSERT_EQ(harness->deactivate(), RTC::RTC_OK);

  activateOnMovedScene();
  expectOnlyTheMovedScenesBody();
}

TEST_F(LeftResultTest, AResultLeftInTheErrorStateIsNeverPublished)
{
  host();
  // The grey frame comes first, so the first result is empty, and the real frame sent next is
  // searched by the following pass.
  activateOn(cv::Mat(480, 640, CV_8UC3, cv::Scalar(80, 80, 80)));
  send(torso_test::loadFrame("vtest_544.png"));
  harness->tick();
  pressEscape();
  // The worker goes on in the error state and leaves a result waiting.
  ASSERT_TRUE(surroundings->nextPass());
  // Reset comes before the next activation, and the result waiting from the real frame must be
  // dropped, not published afterwards.
  ASSERT_EQ(harness->reset(), RTC::RTC_OK);

  activateOnMovedScene();
  expectOnlyTheMovedScenesBody();
}
}  // namespace
