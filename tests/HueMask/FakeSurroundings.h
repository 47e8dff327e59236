// Stands in for the component's surroundings while it lives: a 1 ms worker
// pause that counts passes and the worker threads alive, windows that record
// what they are shown, and keys taken from a queue.
#pragma once

#include <opencv2/core.hpp>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

class FakeSurroundings
{
public:
  FakeSurroundings();
  ~FakeSurroundings();

  // Waits until the workers have finished count more passes; false when
  // that takes longer than 20 s, which only a hung worker would need.
  bool waitForPasses(int count);
  // Worker threads that paused at least once and have not ended yet.
  int liveWorkers();
  // Worker threads that paused at least once.
  int workersStarted();
  void workerEnded();

  // The next key polls give these keys, then -1.
  void pressKey(int key);
  int lastPollTimeoutMs() const { return m_lastPollTimeoutMs; }
  std::vector<std::string> lastPollWindows() const { return m_lastPollWindows; }

  struct Shown
  {
    std::string title;
    cv::Mat image;
  };
  std::vector<Shown> shown;

private:
  void pause();
  int pollKey(int timeoutMs, const std::vector<std::string>& windows);

  std::mutex m_mutex;
  std::condition_variable m_passed;
  long m_passes = 0;
  int m_liveWorkers = 0;
  int m_workersStarted = 0;
  std::deque<int> m_keys;
  int m_lastPollTimeoutMs = -1;
  std::vector<std::string> m_lastPollWindows;
};
