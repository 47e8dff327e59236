/*
 * Checks the PresenceFusion component as a whole: its profile and the order of its configuration
 * keys, the limit of one instance, and the report and outputs of a worked cycle. It also checks
 * how changed or unreadable configuration reaches the next cycle, how keys pressed in its own
 * window are handled, and what survives reactivation. Each test builds its own ComponentHarness or
 * FusionBench, sends inputs, runs cycle() and then collects what the output ports received with
 * take().
 */
#include <gtest/gtest.h>

#include "FusionBench.h"
#include "PresenceFusion.h"

using namespace fusion_test;

namespace
{
// Returns the part after the prefix of each property name that starts with it, in the order
// propertyNames() gives them, so the comparisons with kKeys also check the order.
std::vector<std::string> keysStartingWith(const coil::Properties& properties,
                                          const std::string& prefix)
{
  std::vector<std::string> keys;
  for (const std::string& key : properties.propertyNames())
  {
    // A key shorter than the prefix cannot match, and compare does not throw here because position
    // 0 is always within the key.
    if (key.compare(0, prefix.size(), prefix) == 0)
      keys.push_back(key.substr(prefix.size()));
  }
  return keys;
}

// The fifteen configuration names in the order the profile must list them; only the first five
// also carry constraints.
const std::vector<std::string> kKeys{
    "Use_Face_data",       "Use_Torso_data",         "Use_Skin_data",         "Use_Segment_data",
    "show_detected_image", "FB_para_width",          "FB_para_height",        "FS_para_rate",
    "BS_para_rate",        "human_reliability",      "camera_view_angle_x",   "camera_view_angle_y",
    "camera_height",       "RangeDevice_Position_H", "RangeDevice_Position_D"};
}  // namespace

TEST(PresenceFusionComponent, ProfileHoldsItsValuesAndTheFifteenKeysInOrder)
{
  testing_support::ComponentHarness harness(PresenceFusionInit, "PresenceFusion");
  ASSERT_NE(nullptr, harness.component());
  const coil::Properties& profile = harness.component()->getProperties();
  // A sample of profile entries compared as exact text, including the defaults, the widget kinds
  // and the constraint strings character for character.
  const std::vector<std::pair<std::string, std::string>> entries{
      {"implementation_id", "PresenceFusion"},
      {"type_name", "PresenceFusion"},
      {"description", "estimate"},
      {"version", "1.0.0"},
      {"vendor", "Ostrivane"},
      {"category", "estimate"},
      {"activity_type", "PERIODIC"},
      {"kind", "DataFlowComponent"},
      {"max_instance", "1"},
      {"lang_type", "compile"},
      {"conf.default.FB_para_width", "50"},
      {"conf.default.FS_para_rate", "0.2"},
      {"conf.default.camera_height", "1160"},
      {"conf.__widget__.Use_Face_data", "radio"},
      {"conf.__widget__.camera_height", "text"},
      {"conf.__constraints__.Use_Segment_data", "(1,0)"},
      {"conf.__constraints__.show_detected_image", "(1.0)"}};
  for (const auto& entry : entries)
    EXPECT_EQ(entry.second, profile.getProperty(entry.first)) << entry.first;
  EXPECT_EQ(kKeys, keysStartingWith(profile, "conf.default."));
  EXPECT_EQ(kKeys, keysStartingWith(profile, "conf.__widget__."));
  // Constraints cover only the first five keys, from Use_Face_data to show_detected_image, while
  // defaults and widgets cover all fifteen.
  EXPECT_EQ(std::vector<std::string>(kKeys.begin(), kKeys.begin() + 5),
            keysStartingWith(profile, "conf.__constraints__."));
}

TEST(PresenceFusionComponent, AllowsOneInstance)
{
  testing_support::ComponentHarness harness(PresenceFusionInit, "PresenceFusion");
  ASSERT_NE(nullptr, harness.component());
  // With max_instance 1 and one instance already alive, a second createComponent must return null.
  EXPECT_EQ(nullptr, harness.manager().createComponent("PresenceFusion"));
}

TEST(PresenceFusionComponent, WorkedExampleIsReportedAndPublished)
{
  FusionBench bench;
  sendWorkedExample(bench);
  EXPECT_EQ(kWorkedExampleReport, bench.cycle());

  const std::vector<RTC::TimedPoint2D> points = bench.targetPoint.take();
  const std::vector<RTC::TimedPose3D> humans = bench.human.take();
  ASSERT_EQ(1u, points.size());
  ASSERT_EQ(1u, humans.size());
  EXPECT_EQ(480.0, points[0].data.x);
  EXPECT_EQ(120.0, points[0].data.y);
  // Only x and y allow the few ulps of EXPECT_DOUBLE_EQ; z and the zero orientation must match
  // exactly.
  EXPECT_DOUBLE_EQ(657.9243578077915, humans[0].data.position.x);
  EXPECT_DOUBLE_EQ(1348.0116985409306, humans[0].data.position.y);
  EXPECT_EQ(1313.0, humans[0].data.position.z);
  EXPECT_EQ(0.0, humans[0].data.orientation.r);
  EXPECT_EQ(0.0, humans[0].data.orientation.p);
  EXPECT_EQ(0.0, humans[0].data.orientation.y);
  // No humanCount sample is expected from this cycle, even though one human pose was published.
  EXPECT_TRUE(bench.humanCount.take().empty());
  EXPECT_EQ(RTC::ACTIVE_STATE, bench.harness.state());
}

TEST(PresenceFusionComponent, ChangedPairingWidthIsUsedByTheNextCycle)
{
  FusionBench bench;
  const Rect face{100, 100, 140, 140};  // centre (120, 120)
  const Rect body{150, 130, 230, 230};  // centre (190, 180): 70 to the right
  bench.sendFaces(100, {face});
  bench.sendBodies(100, {body});
  // The centres are 70 apart horizontally, so under the default width of 50 the report shows no
  // pairing.
  EXPECT_EQ(reportLine(2, 0, 0, 0, 0, 0), bench.cycle().at(1));

  // The new width of 71 takes effect in the very next cycle, without reactivation, and turns the
  // same face and body into a pair.
  ASSERT_TRUE(bench.harness.configure("FB_para_width", "71"));
  bench.sendFaces(101, {face});
  bench.sendBodies(101, {body});
  EXPECT_EQ(reportLine(1, 1, 0, 0, 0, 0), bench.cycle().at(1));
}

TEST(PresenceFusionComponent, UnreadableConfigurationTextFallsBackToTheDefault)
{
  FusionBench bench;
  // configure accepts the text, but the component keeps the default of 50, so a gap of 49 still
  // pairs.
  ASSERT_TRUE(bench.harness.configure("FB_para_width", "wide"));
  bench.sendFaces(100, {{100, 100, 140, 140}});
  bench.sendBodies(100, {{149, 130, 189, 230}});  // 49 to the right: pairs under 50
  EXPECT_EQ(reportLine(1, 1, 0, 0, 0, 0), bench.cycle().at(1));
}

TEST(PresenceFusionComponent, QuitKeyEndsTheCycleInErrorAfterItsOutputs)
{
  FusionBench bench;
  // The key is queued before the cycle, and the cycle still produces its full report and every
  // output before it ends in ERROR_STATE without a pause.
  bench.surroundings->pressKey('q');
  sendWorkedExample(bench);
  EXPECT_EQ(kWorkedExampleReport, bench.cycle());
  EXPECT_EQ(RTC::ERROR_STATE, bench.harness.state());
  EXPECT_EQ(1u, bench.targetPoint.take().size());
  EXPECT_EQ(1u, bench.human.take().size());
  EXPECT_EQ(1u, bench.detectedImage.take().size());
  EXPECT_EQ(std::vector<std::string>{"original_image"}, bench.shownTitles());
  EXPECT_EQ(0, bench.surroundings->pauses());
}

TEST(PresenceFusionComponent, OtherKeysPauseFiftyMillisecondsAfterATenMillisecondPoll)
{
  FusionBench bench;
  // Neither 'Q' nor 27 is the quit key, so all three cycles stay active; each polls only its own
  // window for 10 ms and then pauses 50 ms.
  bench.surroundings->pressKey('Q');
  bench.surroundings->pressKey(27);
  bench.cycle();
  bench.cycle();
  bench.cycle();
  EXPECT_EQ(RTC::ACTIVE_STATE, bench.harness.state());
  EXPECT_EQ((std::vector<int>{10, 10, 10}), bench.surroundings->keyPollTimeouts);
  // Only its own window's keys: a q meant for another component stays there.
  EXPECT_EQ(std::vector<std::vector<std::string>>(3, {"original_image"}),
            bench.surroundings->keyPollWindows);
  EXPECT_EQ((std::map<std::chrono::milliseconds, long>{{std::chrono::milliseconds(50), 3}}),
            bench.surroundings->pauseLengths());
}

TEST(PresenceFusionComponent, ReactivationKeepsFreshnessAndTheLastDetections)
{
  FusionBench bench;
  bench.sendBlackFrame();
  bench.sendFaces(100, {{100, 100, 200, 200}});
  bench.cycle();
  ASSERT_EQ(RTC::RTC_OK, bench.harness.deactivate());
  // After deactivating and activating again, the face remembered from the first cycle is still
  // drawn, at 205 green, one fade step below 255.
  ASSERT_EQ(RTC::RTC_OK, bench.harness.activate());
  bench.sendBlackFrame();
  bench.cycle();
  // Drawn again from the remembered face, one step fainter.
  EXPECT_EQ(cv::Vec3b(0, 205, 0), bench.lastView().at<cv::Vec3b>(150, 100));
}

TEST(PresenceFusionComponent, RunsHeadlessWithItsOwnSurroundings)
{
  // Built without a FusionBench, so the component runs with its own surroundings; one tick after
  // activation must leave it active.
  testing_support::ComponentHarness harness(PresenceFusionInit, "PresenceFusion");
  ASSERT_EQ(RTC::RTC_OK, harness.activate());
  harness.tick();
  EXPECT_EQ(RTC::ACTIVE_STATE, harness.state());
}
