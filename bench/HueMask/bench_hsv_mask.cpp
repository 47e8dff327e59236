// One skin mask of a camera frame, beside the colour conversion it starts
// with; the mask should cost at most twice the conversion alone. Each runs
// once on OpenCV's own threads (argument -1) and once on one thread (0).
#include <benchmark/benchmark.h>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "HsvMask.h"

namespace
{
// Noise with a skin-coloured patch, so that the closing has work to do.
cv::Mat cameraFrame()
{
  cv::Mat frame(480, 640, CV_8UC3);
  cv::randu(frame, cv::Scalar::all(0), cv::Scalar::all(256));
  cv::rectangle(frame, cv::Rect(200, 100, 160, 220), cv::Scalar(90, 130, 210), cv::FILLED);
  return frame;
}

const hue_mask::HsvThresholds kDefaults{0, 15, 50, 255, 0, 255};

void BM_ConvertToHsv(benchmark::State& state)
{
  cv::setNumThreads(static_cast<int>(state.range(0)));
  const cv::Mat frame = cameraFrame();
  cv::Mat hsv;
  for (auto _ : state)
  {
    cv::cvtColor(frame, hsv, cv::COLOR_BGR2HSV);
    benchmark::DoNotOptimize(hsv.data);
  }
}
BENCHMARK(BM_ConvertToHsv)->Arg(-1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_MakeHsvMask(benchmark::State& state)
{
  cv::setNumThreads(static_cast<int>(state.range(0)));
  const cv::Mat frame = cameraFrame();
  cv::Mat mask;
  for (auto _ : state)
  {
    hue_mask::makeHsvMask(frame, mask, kDefaults, 1, 1);
    benchmark::DoNotOptimize(mask.data);
  }
}
BENCHMARK(BM_MakeHsvMask)->Arg(-1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
