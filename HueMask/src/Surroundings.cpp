/*
 * Holds one process-wide Surroundings, built from the defaults on first use; surroundings() reads
 * it and setSurroundings() replaces it whole.
 */
#include "Surroundings.h"

#include <chrono>
#include <thread>

#include "platform/WindowService.h"

namespace hue_mask
{
namespace
{
Surroundings& current()
{
  // A function-local static, so it is built once, on the first call; the window service is reached
  // only when show or pollKey is invoked.
  static Surroundings surroundings = defaultSurroundings();
  return surroundings;
}
}  // namespace

Surroundings defaultSurroundings()
{
  Surroundings defaults;
  defaults.pauseWorker = [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); };
  defaults.show = [](const std::string& title, const cv::Mat& image) {
    platform::WindowService::instance().show(title, image);
  };
  defaults.pollKey = [](int timeoutMs, const std::vector<std::string>& windows) {
    return platform::WindowService::instance().pollKey(timeoutMs, windows);
  };
  return defaults;
}

const Surroundings& surroundings()
{
  return current();
}

void setSurroundings(Surroundings replacement)
{
  current() = std::move(replacement);
}
}  // namespace hue_mask
