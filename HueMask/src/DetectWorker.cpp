// The worker thread that turns the newest camera frame into a skin mask, and
// the periodic side that hands it frames and publishes its masks.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <iostream>
#include <mutex>
#include <system_error>
#include <thread>

#include <opencv2/core.hpp>

#include "HsvMask.h"
#include "HueMask.h"

namespace
{
const int kQuitKey = 113;  // q
const int kKeyPollMs = 10;
const std::chrono::milliseconds kWorkerPause(100);
const char* const kMaskWindow = "mask";
const char* const kMaskedWindow = "dst";
const int kWorkWidth = 640;
const int kWorkHeight = 480;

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

// Periodic side only: a run of malformed frames is reported once in an
// activation.
bool g_rejectingFrames = false;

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
  if (frame.width == 0 || frame.height == 0)
  {
    std::lock_guard<std::mutex> lock(g_frameLock);
    g_sharedFrame.release();
    return;
  }
  const unsigned long long expected = 3ULL * frame.width * frame.height;
  if (frame.pixels.length() != expected)
  {
    if (!g_rejectingFrames)
      std::cerr << "HueMask: skipping frames whose pixel bytes do not match their size: "
                << frame.width << " x " << frame.height << " with " << frame.pixels.length()
                << " bytes, " << expected << " expected" << std::endl;
    g_rejectingFrames = true;
    return;
  }
  g_rejectingFrames = false;
  std::lock_guard<std::mutex> lock(g_frameLock);
  g_sharedFrame.create(frame.height, frame.width, CV_8UC3);
  std::memcpy(g_sharedFrame.data, frame.pixels.get_buffer(), expected);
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
  g_rejectingFrames = false;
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

bool HueMask::processFrame()
{
  readImage();
  if (g_resultReady.load(std::memory_order_acquire))
  {
    if (m_show_detected_image)
    {
      m_surroundings->show(kMaskWindow, g_maskImage);
      m_surroundings->show(kMaskedWindow, g_maskedImage);
    }
    publishMask();
    g_resultReady.store(false, std::memory_order_release);
  }
  return m_surroundings->pollKey(kKeyPollMs, {kMaskWindow, kMaskedWindow}) == kQuitKey;
}

void HueMask::publishMask()
{
  // The header comes from the mask itself, not from the newest frame, which
  // may have changed size since the worker took its copy.
  m_detectedImage.width = static_cast<CORBA::UShort>(g_maskImage.cols);
  m_detectedImage.height = static_cast<CORBA::UShort>(g_maskImage.rows);
  const size_t bytes = g_maskImage.total() * g_maskImage.elemSize();
  m_detectedImage.pixels.length(static_cast<CORBA::ULong>(bytes));
  std::memcpy(m_detectedImage.pixels.get_buffer(), g_maskImage.data, bytes);
  m_detectedImageOut.write();
}
