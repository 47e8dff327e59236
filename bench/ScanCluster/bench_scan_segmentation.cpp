// Segmenting one 800-reading scan with the default settings, as one cycle
// does it between reading the scan and writing the masked scan.
#include <benchmark/benchmark.h>

#include <cmath>

#include "ScanSegmentation.h"

namespace
{
using scan_cluster::g_objectCentres;
using scan_cluster::kClusterSlots;
using scan_cluster::kMaskedScanLength;
using scan_cluster::SegmentationLimits;
using scan_cluster::segmentRanges;

// Walls at 2.5 m with a few people-sized objects in front of them and some
// readings beyond range.
RTC::RangeList sampleScan()
{
  RTC::RangeList ranges;
  ranges.length(kMaskedScanLength);
  for (int step = 0; step < kMaskedScanLength; ++step)
  {
    double reading = 2500 + 300 * std::sin(step / 40.0);
    if (step % 60 < 12)
      reading = 1200;
    if (step % 150 > 140)
      reading = 4000;
    ranges[step] = reading;
  }
  return ranges;
}

void BM_SegmentOneScan(benchmark::State& state)
{
  const SegmentationLimits defaults{3000, 100, 170, 600, 150};
  RTC::RangeList ranges = sampleScan();
  RTC::RangeList masked;
  masked.length(kMaskedScanLength);
  for (auto _ : state)
  {
    int start[kClusterSlots] = {};
    int end[kClusterSlots] = {};
    segmentRanges(defaults, ranges, start, end, g_objectCentres, masked);
    benchmark::DoNotOptimize(masked.get_buffer());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SegmentOneScan);
}  // namespace

BENCHMARK_MAIN();
