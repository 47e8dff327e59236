// What the component meets outside its ports: the pause that ends every pass
// of its worker, the debug windows and the key poll. Replaceable, so that
// tests can run the worker quickly and see what would be shown and pressed.
#pragma once

#include <opencv2/core.hpp>

#include <functional>
#include <string>
#include <vector>

namespace hue_mask
{
struct Surroundings
{
  // Ends every pass of the worker thread, on that thread.
  std::function<void()> pauseWorker;
  // Shows image in the window named title; on the execution context's thread.
  std::function<void(const std::string& title, const cv::Mat& image)> show;
  // Waits up to timeoutMs for a key typed into one of windows (or where the
  // window cannot be told); its code, or -1 when none came.
  std::function<int(int timeoutMs, const std::vector<std::string>& windows)> pollKey;
};

// A 100 ms sleep, and the windows and keys of the platform's window service.
Surroundings defaultSurroundings();

const Surroundings& surroundings();
// Only while no worker runs: a worker keeps the pause it was started with.
void setSurroundings(Surroundings replacement);
}  // namespace hue_mask
