// What a component meets outside its ports: its debug windows, the keyboard,
// the console and the passing of time. Each component is given its own, so
// that a test can watch and drive it without windows or waits.
#pragma once

#include <opencv2/core.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace platform
{
class Surroundings
{
public:
  virtual ~Surroundings() = default;

  // Shows image in the window titled title, creating it on first use; false
  // when no window can show it.
  virtual bool show(const std::string& title, const cv::Mat& image) = 0;
  // True from the first show of title until its window is closed or fails.
  virtual bool isOpen(const std::string& title) = 0;
  // The key typed within timeoutMs into one of windows (or where the window
  // cannot be told), or -1 when none came.
  virtual int pollKey(int timeoutMs, const std::vector<std::string>& windows) = 0;

  virtual void pause(std::chrono::milliseconds duration) = 0;
  // A worker thread's pause between passes, over early once running is clear
  // and wakeRests() was called, so that stopping the worker need not wait
  // out the rest.
  virtual void rest(std::chrono::milliseconds duration, const std::atomic<bool>& running) = 0;
  // After the caller cleared the running flag of the rests to cut short.
  virtual void wakeRests() = 0;

  virtual void clearConsole() = 0;
  virtual std::ostream& console() = 0;
};

// The process's windows (none without a display), standard output and real
// waits. A new one each call, so that waking one component's rests leaves
// the others' alone.
std::shared_ptr<Surroundings> localSurroundings();
}  // namespace platform
