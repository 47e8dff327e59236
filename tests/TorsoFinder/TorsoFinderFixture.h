// Hosts a TorsoFinder whose worker the test steps pass by pass and whose
// window is a recorder, fed and read through its real ports.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ComponentHarness.h"
#include "FakeSurroundings.h"
#include "NamedCase.h"
#include "TestFrames.h"
#include "TorsoFinder.h"

namespace torso_test
{
// "現在検出している上体の数：" in Shift-JIS.
const std::string kBodyCountLabel =
    "\x8c\xbb\x8d\xdd\x8c\x9f\x8f\x6f\x82\xb5\x82\xc4\x82\xa2\x82\xe9"
    "\x8f\xe3\x91\xcc\x82\xcc\x90\x94\x81\x46";

class TorsoFinderTest : public ::testing::Test
{
protected:
  void SetUp() override { surroundings->holdRests(); }
  void TearDown() override { harness.reset(); }

  // Creates the component with the installed cascade and the given further
  // configuration ("key:value"), and connects its ports to the test's.
  void host(const std::vector<std::string>& configuration = {})
  {
    std::vector<std::string> overrides{"TorsoFinder.conf.default.haarcascade:" UPPERBODY_CASCADE};
    for (const std::string& entry : configuration)
      overrides.push_back("TorsoFinder.conf.default." + entry);
    harness = std::make_unique<testing_support::ComponentHarness>(TorsoFinderInit, "TorsoFinder",
                                                                  overrides);
    ASSERT_NE(harness->component(), nullptr);
    dynamic_cast<TorsoFinder&>(*harness->component()).setSurroundings(surroundings);
    ASSERT_TRUE(frameOut.connect(harness->inPort("image")));
    ASSERT_TRUE(harness->outPort("position").connect(positionIn));
  }

  void send(const cv::Mat& picture) { frameOut.write(toCameraImage(picture)); }
  void send(const RTC::CameraImage& image) { frameOut.write(image); }

  // Activates and waits until the new worker has made its first pass.
  void activateAndAwaitFirstPass()
  {
    const long rests = surroundings->pauses();
    ASSERT_EQ(harness->activate(), RTC::RTC_OK);
    ASSERT_TRUE(surroundings->awaitPauses(rests + 1));
  }
  // Activates with a frame waiting and lets the worker search it once.
  void activateOn(const cv::Mat& picture)
  {
    send(picture);
    activateAndAwaitFirstPass();
  }

  // Every message written on "position" since the last call.
  std::vector<RTC::PointCloud> published()
  {
    std::vector<RTC::PointCloud> messages;
    while (!positionIn.isEmpty())
    {
      positionIn.read();
      messages.push_back(position);
    }
    return messages;
  }

  // One cycle, with what it wrote on standard output.
  std::string tickCapturingOutput()
  {
    ::testing::internal::CaptureStdout();
    harness->tick();
    return ::testing::internal::GetCapturedStdout();
  }

  std::shared_ptr<testing_support::FakeSurroundings> surroundings =
      std::make_shared<testing_support::FakeSurroundings>();
  RTC::CameraImage frame{};
  RTC::OutPort<RTC::CameraImage> frameOut{"frames", frame};
  RTC::PointCloud position{};
  RTC::InPort<RTC::PointCloud> positionIn{"position", position, 64, false, false, 0, 0};
  std::unique_ptr<testing_support::ComponentHarness> harness;
};

template <class Value>
class TorsoFinderCaseTest : public TorsoFinderTest,
                            public ::testing::WithParamInterface<testing_support::NamedCase<Value>>
{
};
}  // namespace torso_test
