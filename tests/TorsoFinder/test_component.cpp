// The component's face to the middleware: profile, ports, configuration,
// factory.
#include "TorsoFinderFixture.h"

namespace
{
using torso_test::TorsoFinderTest;

// The whole list is compared at once, so a missing, extra or reordered port each fails the test.
TEST_F(TorsoFinderTest, RegistersItsFourPortsInOrder)
{
  host();
  std::vector<std::string> names;
  for (const RTC::PortBase* port : harness->component()->getPorts())
    names.push_back(port->getName());
  EXPECT_EQ(names, (std::vector<std::string>{"image", "detectedImage", "position", "bodies"}));
}

TEST_F(TorsoFinderTest, ProfileCarriesTheComponentsOwnEntries)
{
  host();
  const coil::Properties& profile = harness->component()->getProperties();
  // Each pair is checked on its own with its key streamed into the failure message, so one wrong
  // entry names itself without hiding the others.
  const std::vector<std::pair<std::string, std::string>> entries{
      {"type_name", "TorsoFinder"},
      {"description", "detection"},
      {"category", "detectio"},
      {"max_instance", "1"},
      {"version", "1.0.0"},
      {"vendor", "Ostrivane"},
      {"lang_type", "compile"},
      {"conf.default.haarcascade", "./data/haarcascades/haarcascade_upperbody.xml"},
      {"conf.default.downscale", "1.2"},
      {"conf.default.min_object_width", "60"},
      {"conf.default.min_object_height", "60"},
      {"conf.default.show_detected_image", "0"},
      {"conf.__widget__.downscale", "text"},
      {"conf.__widget__.show_detected_image", "radio"},
      {"conf.__constraints__.show_detected_image", "(0,1)"}};
  for (const auto& entry : entries)
    EXPECT_EQ(profile.getProperty(entry.first), entry.second) << entry.first;
}

TEST_F(TorsoFinderTest, DefaultCascadePathIsRelativeToTheWorkingDirectory)
{
  host();
  // The path is relative, so the cascade opens only when the test runs from a folder holding
  // data/haarcascades. Here it does not, so activation returns RTC_ERROR and the component names
  // the path it could not open on stderr.
  ASSERT_TRUE(harness->configure("haarcascade", "./data/haarcascades/haarcascade_upperbody.xml"));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(harness->activate(), RTC::RTC_ERROR);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find(
                "./data/haarcascades/haarcascade_upperbody.xml Couldn't open.\n"),
            std::string::npos);
}

TEST_F(TorsoFinderTest, AllowsOneInstancePerModule)
{
  host();
  // max_instance is 1 and host() has already made the one instance, so the manager's second
  // createComponent returns null.
  EXPECT_EQ(harness->manager().createComponent("TorsoFinder"), nullptr);
}

TEST_F(TorsoFinderTest, NeverWritesDetectedImageOrBodies)
{
  host();
  RTC::CameraImage image{};
  // Local input ports serve as readers. Once they are connected to the component's outputs,
  // isEmpty shows whether anything was ever written there.
  RTC::InPort<RTC::CameraImage> imageIn("detectedImage", image, 64, false, false, 0, 0);
  RTC::TimedShort bodies{};
  RTC::InPort<RTC::TimedShort> bodiesIn("bodies", bodies, 64, false, false, 0, 0);
  ASSERT_TRUE(harness->outPort("detectedImage").connect(imageIn));
  ASSERT_TRUE(harness->outPort("bodies").connect(bodiesIn));

  activateOn(torso_test::loadFrame("vtest_544.png"));
  harness->tick(3);

  // This guards against a vacuous pass: the component must have published on position in these
  // ticks, so silence on the other two ports is not just an idle component.
  ASSERT_FALSE(published().empty());
  EXPECT_TRUE(imageIn.isEmpty());
  EXPECT_TRUE(bodiesIn.isEmpty());
}
}  // namespace
