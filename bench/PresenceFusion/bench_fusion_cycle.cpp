// The work of one fusion cycle without its pause: drawing the picture and
// gathering the evidence of a busy scene.
#include <benchmark/benchmark.h>

#include "FusionDisplay.h"
#include "FusionInputs.h"
#include "HumanCandidates.h"

namespace
{
// Builds one detection stamped at 100 s, with corner 0 at (x0, y0) and corner 1 at (x1, y1); the
// corners are set only after makeEmptyDetection has prepared the cloud.
RTC::PointCloud rectangle(double x0, double y0, double x1, double y1)
{
  RTC::PointCloud cloud{};
  fusion::makeEmptyDetection(cloud);
  cloud.tm.sec = 100;
  cloud.points[0].point.x = x0;
  cloud.points[0].point.y = y0;
  cloud.points[1].point.x = x1;
  cloud.points[1].point.y = y1;
  return cloud;
}

// Ten clusters across the view, a skin mask and a frame.
struct Scene
{
  Scene()
  {
    scan.ranges.length(fusion::kScanSteps);
    // Readings of 1500 fall where step % 33 < 20 inside steps 220 to 549, so 220 to 230 stay 0 and
    // ten clusters of 20 readings start at steps 231, 264, ... 528.
    for (CORBA::ULong step = 0; step < scan.ranges.length(); ++step)
      scan.ranges[step] = (step >= 220 && step < 550 && step % 33 < 20) ? 1500.0 : 0.0;
    RTC::CameraImage skin{};
    skin.width = 640;
    skin.height = 480;
    skin.pixels.length(640 * 480 * 3);
    for (CORBA::ULong i = 0; i < skin.pixels.length(); ++i)
      skin.pixels[i] = (i / 3) % 7 == 0 ? 0 : 255;
    inputs.takeSkin(skin);
    inputs.takeScan(scan.ranges);
  }

  void detect()
  {
    for (int i = 0; i < fusion::kDetectionSlots; ++i)
    {
      // Slot 0 gets the body (20, 90)-(100, 260) and the face (40, 60)-(80, 100), which lies
      // inside the body's width and overlaps its top by 10 pixels; each further slot is 120 pixels
      // to the right.
      const double x = 20.0 + 120 * i;
      inputs.faces.current[i] = rectangle(x + 20, 60, x + 60, 100);
      inputs.bodies.current[i] = rectangle(x, 90, x + 80, 260);
    }
    inputs.faces.freshness = fusion::kFresh;
    inputs.bodies.freshness = fusion::kFresh;
  }

  RTC::RangeData scan{};
  fusion::FusionInputs inputs;
};

void BM_ComposeFusionView(benchmark::State& state)
{
  Scene scene;
  for (auto _ : state)
  {
    // Refilled in every iteration, so each pass starts from the same ten fresh faces and bodies.
    scene.detect();
    fusion::composeFusionView(scene.inputs, scene.scan.ranges, fusion::kDetectionSlots,
                              fusion::kDetectionSlots);
    benchmark::DoNotOptimize(scene.inputs.frame().data);
  }
}
BENCHMARK(BM_ComposeFusionView);

void BM_GatherEvidence(benchmark::State& state)
{
  Scene scene;
  const fusion::EvidenceLimits limits{50, 100, 0.2, 0.2};
  fusion::CandidateTable candidates;
  for (auto _ : state)
  {
    scene.detect();
    // Cleared in each pass, so no candidate carries evidence over from the previous iteration.
    for (fusion::HumanCandidate& candidate : candidates)
      candidate.reset();
    const int count = fusion::makeCandidates(scene.inputs.faces.current, fusion::kDetectionSlots,
                                             scene.inputs.bodies.current, fusion::kDetectionSlots,
                                             limits, candidates);
    fusion::rateSkin(candidates, count, scene.inputs.skin(), limits);
    fusion::locateCandidates(candidates, count, scene.inputs.segments(), scene.scan.ranges);
    benchmark::DoNotOptimize(candidates[0].FB);
  }
}
BENCHMARK(BM_GatherEvidence);
}  // namespace

BENCHMARK_MAIN();
