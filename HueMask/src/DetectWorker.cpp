// The worker thread that turns the newest camera frame into a skin mask, and
// the periodic side that hands it frames and publishes its masks.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include <opencv2/core.hpp>

#include "HsvMask.h"
#include "HueMask.h"
#include "people_msgs/CameraFrame.h"
#include "rtm/FaultReport.h"

namespace
{
const int kQuitKey = 113;  // q
const int kKeyPollMs = 10;
const std::chrono::milliseconds kWorkerPause(100);
const char* const kMaskWindowTitle = "mask";
const char* const kMaskedWindowTitle = "dst";
const int kWorkWidth = people_msgs::kFrameWidth;
const int kWorkHeight = people_msgs::kFrameHeight;

// One set per process; the component allows a single instance.

// The newest frame, empty while none is present; guarded by g_frameLock.
std::mutex g_frameLock;
cv::Mat g_sharedFrame;

// The worker's images. The worker alone touches them while g_resultReady is
// false; the periodic side alone reads the mask and the masked frame while
// it is true. A mask takes the size of the frame it was made from.
cv::Mat g_workFrame;
cv::Mat g_maskImage;
cv::Mat g_maskedImage;

// Taken at activation, before the worker starts; the worker only reads it.
hue_mask::HsvThresholds g_thresholds;

std::atomic<bool> g_running{false};
std::atomic<bool> g_resultReady{false};
std::thread g_workerThread;

// Periodic side only: a run of malformed frames is told once, then counted.
RTC::FaultReport g_frameFaults{"HueMask"};
const char* const kMalformedFrame = "malformed frame";

void releaseWorkImages()
{
  g_workFrame.release();
  g_maskedImage.release();
  g_maskImage.release();
}

bool copySharedFrame()
{
  std::lock_guard<std::mutex> lock(g_frameLock);
  if (g_sharedFrame.empty())
    return false;
  g_sharedFrame.copyTo(g_workFrame);
  return true;
}

void detectThread(std::shared_ptr<platform::Surroundings> surroundings)
{
  while (g_running.load())
  {
    if (!g_resultReady.load(std::memory_order_acquire) && copySharedFrame())
    {
      hue_mask::makeHsvMask(g_workFrame, g_maskImage, g_thresholds, 1, 1);
      cv::bitwise_and(g_workFrame, g_maskImage, g_maskedImage);
      g_resultReady.store(true, std::memory_order_release);
    }
    surroundings->pause(kWorkerPause);
  }
  releaseWorkImages();
}

// Makes frame the shared frame. A frame without pixels makes the frame absent;
// one whose byte count does not match its size is skipped, and the frame
// shared before stays.
void shareFrame(const RTC::CameraImage& frame)
{
  const people_msgs::FrameView view(frame);
  if (!view.hasArea())
  {
    std::lock_guard<std::mutex> lock(g_frameLock);
    g_sharedFrame.release();
    return;
  }
  if (!view.whole())
  {
    g_frameFaults.fault(kMalformedFrame,
                        "skipping frames whose pixel bytes do not match their size: " +
                            std::to_string(frame.width) + " x " + std::to_string(frame.height) +
                            " with " + std::to_string(frame.pixels.length()) + " bytes, " +
                            std::to_string(view.expectedBytes()) + " expected");
    return;
  }
  g_frameFaults.cleared(kMalformedFrame);
  std::lock_guard<std::mutex> lock(g_frameLock);
  view.image().copyTo(g_sharedFrame);
}
}  // namespace

void HueMask::initDetectImages()
{
  // After an error exit the middleware does not deactivate, so the worker of
  // the earlier activation may still run on the images about to be replaced.
  stopDetectThread();
  g_workFrame.create(kWorkHeight, kWorkWidth, CV_8UC3);
  g_maskImage.create(kWorkHeight, kWorkWidth, CV_8UC3);
  g_maskedImage.create(kWorkHeight, kWorkWidth, CV_8UC3);
  g_frameFaults.rename(getInstanceName());
  g_frameFaults.cleared(kMalformedFrame);
  std::lock_guard<std::mutex> lock(g_frameLock);
  g_sharedFrame.release();
}

void HueMask::copyThresholds()
{
  g_thresholds.minH = m_minH;
  g_thresholds.minS = m_minS;
  g_thresholds.minV = m_minV;
  g_thresholds.maxH = m_maxH;
  g_thresholds.maxS = m_maxS;
  g_thresholds.maxV = m_maxV;
}

void HueMask::startDetectThread()
{
  readImage();
  g_running = true;
  const pid_t pid = getpid();
  std::cout << "Detect Thread Start" << std::endl;
  try
  {
    g_workerThread = std::thread(detectThread, m_surroundings);
  }
  catch (const std::system_error& error)
  {
    std::cerr << "pthread_create : " << error.code().message() << std::flush;
    releaseWorkImages();
    return;
  }
  std::cout << "[" << pid << "]thread_id1=" << g_workerThread.native_handle() << std::endl;
}

void HueMask::stopDetectThread()
{
  g_running = false;
  if (g_workerThread.joinable())
    g_workerThread.join();
  // A mask finished before the stop belongs to the ended activation.
  g_resultReady = false;
}

void HueMask::readImage()
{
  if (!m_imageIn.isNew())
    return;
  while (!m_imageIn.isEmpty())
    m_imageIn.read();
  shareFrame(m_image);
}

platform::KeyOutcome HueMask::processFrame()
{
  readImage();
  if (g_resultReady.load(std::memory_order_acquire))
  {
    if (m_show_detected_image)
    {
      m_surroundings->show(kMaskWindowTitle, g_maskImage);
      m_surroundings->show(kMaskedWindowTitle, g_maskedImage);
    }
    publishMask();
    g_resultReady.store(false, std::memory_order_release);
  }
  return platform::keyOutcome(
      m_surroundings->pollKey(kKeyPollMs, {kMaskWindowTitle, kMaskedWindowTitle}), kQuitKey);
}

void HueMask::publishMask()
{
  // The header comes from the mask itself, not from the newest frame, which
  // may have changed size since the worker took its copy.
  people_msgs::fillFrame(g_maskImage, m_detectedImage);
  m_detectedImageOut.write();
}
