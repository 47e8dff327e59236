// The masked scan, element by element, for the cuts, limits and runs that
// decide what is published.
#include "ScanClusterFixture.h"

namespace scan_cluster_test
{
using scan_cluster::g_objectCentres;
using scan_cluster::kClusterSlots;

namespace
{
struct SegmentationCase
{
  std::string name;
  Settings settings;
  Scan scan;
  Scan expected;
};

void PrintTo(const SegmentationCase& testCase, std::ostream* os)
{
  *os << testCase.name;
}

// 3500 before a window of 380 to 388 that holds a 180 mm wide cluster at
// 380 to 382 and a trailing run from 383.
Scan sampleScan(double trailingReading = 2000)
{
  // With scan_count 4 the window is 380 to 388. Step 379 at 3500 makes a jump into 380. Steps 380
  // to 382 differ by 90, within the default 100, so they form one cluster, and 1180 to the
  // trailing reading at 383 is a jump.
  return Scan(kMaskedScanLength, 1500)
      .set(379, 3500)
      .set(380, 1000)
      .set(381, 1090)
      .set(382, 1180)
      .set(383, 388, trailingReading);
}
// 384 ± 4 gives steps 380 to 388.
const Settings kSampleWindow = {{"scan_count", "4"}};

// One cluster of 75 mm readings from step 128 (90 degrees right) to step 640
// (90 degrees left): exactly 150 mm wide. The window reaches from 1 to 767.
Scan wideCluster()
{
  return Scan(kMaskedScanLength, 2000).set(128, 640, 75);
}
Scan wideClusterKept()
{
  // The cluster loses its last step, 640; the run after it is published up to the window's end;
  // the run before the first jump is not published.
  return Scan().set(128, 639, 75).set(641, 767, 2000);
}
Settings wideWindow(const char* minSize, const char* maxSize)
{
  return {{"scan_count", "383"}, {"min_object_size", minSize}, {"max_object_size", maxSize}};
}

// Two-step clusters one after another over the whole widest window: far more
// than the tables hold.
Scan manyClusters()
{
  Scan scan;
  for (int step = 0; step < kMaskedScanLength; ++step)
    scan.set(step, (step / 2) % 2 == 0 ? 1000 : 2000);
  return scan;
}
// The first 100 clusters are kept, each showing its first step; the rest of
// the window is not segmented.
Scan manyClustersKept()
{
  const Scan scan = manyClusters();
  Scan expected;
  // Clusters start at steps 2, 4 … 200, which makes 100 of them; each keeps its first step and
  // drops its second, as every kept cluster drops its last.
  for (int step = 2; step <= 200; step += 2)
    expected.set(step, scan.readings()[step]);
  return expected;
}

std::vector<SegmentationCase> segmentationCases()
{
  // The expected values follow these rules. A kept cluster loses its last step. A jump needs a
  // difference above devide_distance, so 100 is none and 100.5 is one. A reading above
  // max_detectable_distance is cleared, which splits neighbouring clusters. A rejected last
  // cluster takes the trailing run with it. Step 379, outside the window, is compared as it
  // stands: 3050 against 3000 is no jump.
  return {
      {"SampleScan", kSampleWindow, sampleScan(),
       Scan().set(380, 1000).set(381, 1090).set(383, 388, 2000)},
      {"RejectedLastClusterHidesTrailingRun",
       {{"scan_count", "4"}, {"min_object_size", "200"}},
       sampleScan(),
       Scan()},
      {"NoJumpInWindow", kSampleWindow, Scan(kMaskedScanLength, 1000), Scan()},
      {"SingleJumpPublishesUpToWindowEnd", kSampleWindow,
       Scan(kMaskedScanLength, 1000).set(384, 799, 2000), Scan().set(384, 388, 2000)},
      {"DifferenceOfExactlyDevideDistanceIsNoJump", kSampleWindow,
       Scan(kMaskedScanLength, 1000).set(384, 799, 1100), Scan()},
      {"DifferenceAboveDevideDistanceIsAJump", kSampleWindow,
       Scan(kMaskedScanLength, 1000).set(384, 799, 1100.5), Scan().set(384, 388, 1100.5)},
      {"ReadingAtMaxDetectableDistanceStays", kSampleWindow, sampleScan(3000),
       Scan().set(380, 1000).set(381, 1090).set(383, 388, 3000)},
      {"ReadingBeyondMaxDetectableDistanceIsCleared", kSampleWindow, sampleScan(3000.5),
       Scan().set(380, 1000).set(381, 1090)},
      {"NeighbourBeforeWindowIsTakenUnclamped", kSampleWindow,
       Scan(kMaskedScanLength, 3000).set(379, 3050), Scan()},
      {"WidthOfMinObjectSizeIsRejected", wideWindow("150", "600"), wideCluster(), Scan()},
      {"WidthAboveMinObjectSizeIsKept", wideWindow("149", "600"), wideCluster(), wideClusterKept()},
      {"WidthOfMaxObjectSizeIsRejected", wideWindow("100", "150"), wideCluster(), Scan()},
      {"WidthBelowMaxObjectSizeIsKept", wideWindow("100", "151"), wideCluster(), wideClusterKept()},
      {"ClearedRunSplitsNeighbouringClusters",
       {{"scan_count", "20"}},
       Scan(kMaskedScanLength, 2000)
           .set(364, 379, 2500)
           .set(380, 384, 5000)
           .set(385, 400, 2500)
           .set(401, 404, 1000),
       Scan().set(364, 378, 2500).set(385, 399, 2500).set(401, 404, 1000)},
      {"TouchingClustersStayApart",
       {{"scan_count", "60"}},
       Scan().set(324, 343, 2000).set(344, 363, 2200),
       Scan().set(324, 342, 2000).set(344, 362, 2200)},
      {"ScanCountZeroPublishesStepStraightAhead",
       {{"scan_count", "0"}},
       Scan(kMaskedScanLength, 1000).set(384, 2000),
       Scan().set(384, 2000)},
      {"NegativeScanCountPublishesNothing", {{"scan_count", "-1"}}, sampleScan(), Scan()},
      {"MostNegativeScanCountPublishesNothing",
       {{"scan_count", "-2147483648"}},
       sampleScan(),
       Scan()},
      {"ClustersBeyondTheTablesAreNotKept",
       {{"scan_count", "383"}, {"min_object_size", "-1"}},
       manyClusters(),
       manyClustersKept()},
  };
}

class SegmentationTest : public ScanClusterTest,
                         public ::testing::WithParamInterface<SegmentationCase>
{
};

TEST_P(SegmentationTest, PublishesTheMaskedScan)
{
  start(GetParam().settings);
  EXPECT_EQ(process(GetParam().scan), GetParam().expected.readings());
}

// Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Cases, SegmentationTest, ::testing::ValuesIn(segmentationCases()),
                         [](const ::testing::TestParamInfo<SegmentationCase>& paramInfo) {
                           return paramInfo.param.name;
                         });

TEST_F(ScanClusterTest, KeptClusterLeavesItsCentre)
{
  start(kSampleWindow);
  process(sampleScan());
  // Here the kept cluster is the one at steps 380 to 382.
  EXPECT_DOUBLE_EQ(g_objectCentres[0].x, 19.5108218500309);
  EXPECT_DOUBLE_EQ(g_objectCentres[0].y, 1089.8049834331973);
}

TEST_F(ScanClusterTest, RejectedClusterLeavesItsFirstPoint)
{
  start({{"scan_count", "4"}, {"min_object_size", "200"}});
  process(sampleScan());
  // With min_object_size 200 the 180 mm cluster is rejected, and its slot holds the point of step
  // 380 at 1000 mm.
  EXPECT_DOUBLE_EQ(g_objectCentres[0].x, 24.541228522912288);
  EXPECT_DOUBLE_EQ(g_objectCentres[0].y, 999.6988186962043);
}

TEST_F(ScanClusterTest, WindowWithoutJumpLeavesCentresAsTheyWere)
{
  start(kSampleWindow);
  // Each slot is primed with a value the component would not write (x = slot, y = -1) so that any
  // write shows.
  for (int slot = 0; slot < kClusterSlots; ++slot)
    g_objectCentres[slot] = {double(slot), -1.0};
  // No jump in the window: no slot may change.
  process(Scan(kMaskedScanLength, 1000));
  for (int slot = 0; slot < kClusterSlots; ++slot)
  {
    EXPECT_EQ(g_objectCentres[slot].x, double(slot));
    EXPECT_EQ(g_objectCentres[slot].y, -1.0);
  }
}
}  // namespace
}  // namespace scan_cluster_test
