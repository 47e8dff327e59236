// One worker search of a 640 x 480 frame (grey conversion, shrink,
// equalisation, cascade) beside the bare cascade call on the same prepared
// image: what the component adds to the detector's own cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "BodySearch.h"

namespace
{
const torso_finder::SearchSettings kDefaults{1.2f, 60, 60};

struct Scene
{
  Scene()
  {
    if (!cascade.load(UPPERBODY_CASCADE))
      throw std::runtime_error("cannot load " UPPERBODY_CASCADE);
    frame = cv::imread(TEST_FRAME, cv::IMREAD_COLOR);
    if (frame.empty())
      throw std::runtime_error("cannot read " TEST_FRAME);
    cv::Mat grey;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    torso_finder::prepareSearchImage(grey, kDefaults.downscale, searchImage);
  }
  cv::CascadeClassifier cascade;
  cv::Mat frame;
  cv::Mat searchImage;
};

// On a shared machine the fastest repetition is the steadiest figure.
double fastest(const std::vector<double>& times)
{
  return *std::min_element(times.begin(), times.end());
}

Scene& scene()
{
  static Scene instance;
  return instance;
}

// As the worker searches: into buffers kept from pass to pass.
void BM_WorkerSearch(benchmark::State& state)
{
  Scene& s = scene();
  cv::Mat grey;
  cv::Mat searchImage;
  std::vector<cv::Rect> bodies;
  for (auto _ : state)
  {
    cv::cvtColor(s.frame, grey, cv::COLOR_BGR2GRAY);
    torso_finder::prepareSearchImage(grey, kDefaults.downscale, searchImage);
    torso_finder::findBodies(s.cascade, searchImage, kDefaults, bodies);
    benchmark::DoNotOptimize(bodies.data());
  }
}
BENCHMARK(BM_WorkerSearch)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest);

// The part of a search that the component adds to the cascade call.
void BM_PrepareSearchImage(benchmark::State& state)
{
  Scene& s = scene();
  cv::Mat grey;
  cv::Mat searchImage;
  for (auto _ : state)
  {
    cv::cvtColor(s.frame, grey, cv::COLOR_BGR2GRAY);
    torso_finder::prepareSearchImage(grey, kDefaults.downscale, searchImage);
    benchmark::DoNotOptimize(searchImage.data);
  }
}
BENCHMARK(BM_PrepareSearchImage)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest);

void BM_BareCascade(benchmark::State& state)
{
  Scene& s = scene();
  std::vector<cv::Rect> bodies;
  for (auto _ : state)
  {
    s.cascade.detectMultiScale(s.searchImage, bodies, static_cast<double>(kDefaults.downscale), 2,
                               cv::CASCADE_DO_CANNY_PRUNING,
                               cv::Size(kDefaults.minWidth, kDefaults.minHeight), cv::Size());
    benchmark::DoNotOptimize(bodies.data());
  }
}
BENCHMARK(BM_BareCascade)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest);
}  // namespace

BENCHMARK_MAIN();
