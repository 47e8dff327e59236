// The component as its peers and the configuration tools see it: profile,
// configuration, the cycle, and scans or settings it cannot use.
#include <cmath>
#include <limits>

#include "NamedCase.h"
#include "ScanClusterFixture.h"

namespace scan_cluster_test
{
namespace
{
using Entries = std::vector<std::pair<std::string, std::string>>;

// Readings of 1000 up to step 383 and 2000 from 384 on give one jump at 384, so the masked scan is
// 2000 from 384 to the window's end: 554 with the default scan_count of 170, 388 with a scan_count
// of 4.
Scan stepScan(int readings = kMaskedScanLength)
{
  return Scan(readings, 1000).set(384, readings - 1, 2000);
}

TEST_F(ScanClusterTest, ProfileIsTheComponentsOwnInOrder)
{
  start();
  const coil::Properties& properties = harness->component()->getProperties();
  Entries profile;
  for (const std::string& key : properties.propertyNames())
  {
    // instance_name is left out; every other entry must match in value and in position, since
    // Entries is a vector.
    if (key != "instance_name")
      profile.emplace_back(key, properties.getProperty(key));
  }
  const Entries expected = {
      {"implementation_id", "ScanCluster"},
      {"type_name", "ScanCluster"},
      {"description", "segmentation"},
      {"version", "1.0.0"},
      {"vendor", "Ostrivane"},
      {"category", "segmentation"},
      {"activity_type", "PERIODIC"},
      {"kind", "DataFlowComponent"},
      {"max_instance", "1"},
      {"language", "C++"},
      {"lang_type", "compile"},
      {"conf.default.max_detectable_distance", "3000"},
      {"conf.default.devide_distance", "100"},
      {"conf.default.scan_count", "170"},
      {"conf.default.max_object_size", "600"},
      {"conf.default.min_object_size", "150"},
      {"conf.default.show_detection_result", "0"},
      {"conf.__widget__.max_detectable_distance", "text"},
      {"conf.__widget__.devide_distance", "text"},
      {"conf.__widget__.scan_count", "text"},
      {"conf.__widget__.max_object_size", "text"},
      {"conf.__widget__.min_object_size", "text"},
      {"conf.__widget__.show_detection_result", "radio"},
      {"conf.__constraints__.show_detection_result", "(0,1)"},
  };
  EXPECT_EQ(profile, expected);
}

TEST_F(ScanClusterTest, BindsEveryKeyWithItsDefault)
{
  start();
  const Entries defaults = {{"max_detectable_distance", "3000"},
                            {"devide_distance", "100"},
                            {"scan_count", "170"},
                            {"max_object_size", "600"},
                            {"min_object_size", "150"},
                            {"show_detection_result", "0"}};
  for (const auto& key : defaults)
  {
    std::string text;
    EXPECT_TRUE(harness->component()->configuration().getValue(key.first, text)) << key.first;
    EXPECT_EQ(text, key.second) << key.first;
  }
  // The key count proves that no seventh key is bound beside the six defaults.
  EXPECT_EQ(harness->component()->configuration().keys().size(), defaults.size());
}

TEST_F(ScanClusterTest, DefaultWindowReachesFrom214To554)
{
  start();
  // The jumps at 214 and 555 make one cluster of the whole window, 384 ± 170; every step outside
  // it is published as 0.
  const Scan scan = Scan(kMaskedScanLength, 1000).set(214, 554, 2000);
  EXPECT_EQ(process(scan), Scan().set(214, 554, 2000).readings());
}

TEST_F(ScanClusterTest, CycleWithoutScanWritesNothingAndDoesNotPause)
{
  start();
  // Three cycles with nothing on "Range".
  harness->tick(3);
  EXPECT_TRUE(published().empty());
  EXPECT_EQ(fake->pauses(), 0);
}

TEST_F(ScanClusterTest, OnlyTheNewestOfTheWaitingScansIsSegmented)
{
  start({{"scan_count", "4"}});
  for (int reading = 1100; reading <= 1500; reading += 100)
    send(Scan(kMaskedScanLength, 1000).set(384, 799, reading));
  harness->tick();
  const std::vector<Readings> written = published();
  ASSERT_EQ(written.size(), 1u);
  // Only the last scan sent, with its 1500 readings, reaches the single masked scan.
  EXPECT_EQ(written[0], Scan().set(384, 388, 1500).readings());
  EXPECT_EQ(fake->pauses(), 1);
  // A cycle with no new scan neither publishes nor pauses again.
  harness->tick();
  EXPECT_TRUE(published().empty());
  EXPECT_EQ(fake->pauses(), 1);
}

TEST_F(ScanClusterTest, ConfigurationChangeReachesTheNextCycle)
{
  start();
  EXPECT_EQ(process(stepScan()), Scan().set(384, 554, 2000).readings());
  // Reconfigured between cycles; the next process() already uses the narrower window 384 ± 4.
  ASSERT_TRUE(harness->configure("scan_count", "4"));
  EXPECT_EQ(process(stepScan()), Scan().set(384, 388, 2000).readings());
}

TEST_F(ScanClusterTest, GoesOnAfterDeactivationAndNewActivation)
{
  start({{"scan_count", "4"}});
  process(stepScan());
  // The component must keep working after deactivation and a new activation.
  ASSERT_EQ(harness->deactivate(), RTC::RTC_OK);
  ASSERT_EQ(harness->activate(), RTC::RTC_OK);
  EXPECT_EQ(process(stepScan()), Scan().set(384, 388, 2000).readings());
  EXPECT_EQ(harness->state(), RTC::ACTIVE_STATE);
}

TEST_F(ScanClusterTest, ShownScanIsPublishedAndPaused)
{
  start({{"scan_count", "4"}, {"show_detection_result", "1"}});
  // Showing the result does not change what is published, and the cycle pauses once.
  EXPECT_EQ(process(stepScan()), Scan().set(384, 388, 2000).readings());
  EXPECT_EQ(fake->pauses(), 1);
}

TEST_F(ScanClusterTest, ScanTooShortForTheViewIsPublishedWithoutTheViewOrThePause)
{
  start({{"show_detection_result", "1"}});
  testing::internal::CaptureStderr();
  // 700 readings hold the default window, which needs 555, but not the scan view, so the masked
  // scan is still published.
  const Readings masked = process(stepScan(700));
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(masked, Scan().set(384, 554, 2000).readings());
  EXPECT_NE(errors.find("a scan of 700 readings is too short for the scan view"), std::string::npos)
      << errors;
  // No pause when the view could not take the scan.
  EXPECT_EQ(fake->pauses(), 0);
  EXPECT_EQ(harness->state(), RTC::ACTIVE_STATE);

  // The next scan the view can take is handled whole again.
  process(stepScan());
  // A full-length scan brings the pause back.
  EXPECT_EQ(fake->pauses(), 1);
}

TEST_F(ScanClusterTest, ShortScanIsSkippedAndTheNextIsSegmented)
{
  start();
  testing::internal::CaptureStderr();
  // The default window needs step 554, so 554 readings are one short.
  send(stepScan(554));
  harness->tick();
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(published().empty());
  EXPECT_EQ(fake->pauses(), 0);
  // The needed count is 384 + 170 + 1 = 555; the prefix is the instance name.
  EXPECT_NE(errors.find("ScanCluster0: a scan of 554 readings is too short: scan_count 170 needs "
                        "555; scan skipped"),
            std::string::npos)
      << errors;
  // Exactly 555 readings are enough.
  EXPECT_EQ(process(stepScan(555)), Scan().set(384, 554, 2000).readings());
  EXPECT_EQ(harness->state(), RTC::ACTIVE_STATE);
}

// A scan or setting the window does not fit: skipped with a message, and the
// component stays active. Anything else is published.
struct UnusableCase
{
  std::string name;
  Settings settings;
  int readings;
  // Whether the scan gives a masked scan, with its pause; otherwise a "scan skipped" message and
  // no pause.
  bool published;
};

// Lets gtest print a case by its name alone.
void PrintTo(const UnusableCase& testCase, std::ostream* os)
{
  *os << testCase.name;
}

class UnusableInputTest : public ScanClusterTest, public ::testing::WithParamInterface<UnusableCase>
{
};

TEST_P(UnusableInputTest, NeverStopsTheComponent)
{
  start(GetParam().settings);
  testing::internal::CaptureStderr();
  send(Scan(GetParam().readings, 1000));
  harness->tick();
  const std::string errors = testing::internal::GetCapturedStderr();
  const std::vector<Readings> written = published();
  EXPECT_EQ(written.size(), GetParam().published ? 1u : 0u);
  EXPECT_EQ(fake->pauses(), GetParam().published ? 1 : 0);
  // A message is expected exactly when nothing is published.
  EXPECT_EQ(errors.find("scan skipped") != std::string::npos, !GetParam().published) << errors;
  EXPECT_EQ(harness->state(), RTC::ACTIVE_STATE);
}

// scan_count 383 gives the window 1 to 767, so 768 readings fit and 767 do not. A scan_count of
// 384 is skipped even though 800 readings reach past step 768. A scan_count of -1 leaves an empty
// window that even an empty scan satisfies, so it is published.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableInputTest,
    ::testing::Values(UnusableCase{"EmptyScan", {}, 0, false},
                      UnusableCase{"ScanOneShortOfTheWindow", {}, 554, false},
                      UnusableCase{"ScanThatJustHoldsTheWindow", {}, 555, true},
                      UnusableCase{"WidestWindow", {{"scan_count", "383"}}, 768, true},
                      UnusableCase{
                          "ScanOneShortOfTheWidestWindow", {{"scan_count", "383"}}, 767, false},
                      UnusableCase{"ScanCountAbove383", {{"scan_count", "384"}}, 800, false},
                      UnusableCase{"LargestScanCount", {{"scan_count", "2147483647"}}, 800, false},
                      UnusableCase{"EmptyScanWithEmptyWindow", {{"scan_count", "-1"}}, 0, true}),
    testing_support::CaseName());

using ReadingCase = testing_support::NamedCase<double>;

// Readings no sensor gives count as no reading, like 0.
class BadReadingTest : public ScanClusterTest, public ::testing::WithParamInterface<ReadingCase>
{
protected:
  // Two touching clusters; the bad reading goes on two steps inside the first
  // and on the first step of the second. Every cluster is kept, so that a bad
  // reading taken for a reading would be published.
  static Scan clusters(double reading)
  {
    // 2000 at steps 324 to 343 and 2200 at 344 to 363; the bad value goes on steps 333 and 334 and
    // on step 344.
    return Scan().set(324, 343, 2000).set(344, 363, 2200).set(333, 334, reading).set(344, reading);
  }
};

TEST_P(BadReadingTest, CountsAsNoReading)
{
  // scan_count 60 gives the window 324 to 444; a min_object_size of -1 keeps even the narrowest
  // cluster.
  start({{"scan_count", "60"}, {"min_object_size", "-1"}});
  const Readings withBadReading = process(clusters(GetParam().value));
  // The same scan with 0 in place of the bad value must give an identical masked scan.
  const Readings withNoReading = process(clusters(0));
  EXPECT_EQ(withBadReading, withNoReading);
}

TEST_P(BadReadingTest, BeforeTheWindowLeavesTheMaskedScanFinite)
{
  start({{"scan_count", "60"}});
  // Step 323 lies just before the window and is read only as the neighbour of step 324.
  const Readings masked = process(Scan(kMaskedScanLength, 1000).set(323, GetParam().value));
  ASSERT_EQ(masked.size(), size_t(kMaskedScanLength));
  for (int step = 0; step < kMaskedScanLength; ++step)
  {
    EXPECT_TRUE(std::isfinite(masked[step])) << step;
    // Outside 384 ± 60 every element must be 0.
    if (step < 324 || step > 444)
    {
      EXPECT_EQ(masked[step], 0.0) << step;
    }
  }
}

// Negative readings and readings beyond the range of int are bad as well, not only NaN and the
// infinities.
INSTANTIATE_TEST_SUITE_P(
    Values, BadReadingTest,
    ::testing::Values(ReadingCase{"NaN", std::numeric_limits<double>::quiet_NaN()},
                      ReadingCase{"Infinity", std::numeric_limits<double>::infinity()},
                      ReadingCase{"MinusInfinity", -std::numeric_limits<double>::infinity()},
                      ReadingCase{"Negative", -5.0}, ReadingCase{"Huge", 1e300},
                      ReadingCase{"HugeNegative", -1e300}, ReadingCase{"BeyondInt", 3e9}),
    testing_support::CaseName());
}  // namespace
}  // namespace scan_cluster_test
