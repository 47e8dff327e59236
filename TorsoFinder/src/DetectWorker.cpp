// The detection worker and the operations of TorsoFinder around it: the
// frame hand-over, publishing each result, the fading display, and starting
// and stopping the worker.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include "BodyOutput.h"
#include "BodySearch.h"
#include "TorsoFinder.h"
#include "people_msgs/CameraFrame.h"
#include "rtm/FaultReport.h"
#include "rtm/Timestamp.h"

namespace
{
const char* const kWindowTitle = "Detect result";
const int kQuitKey = 27;  // escape
const int kKeyPollMs = 10;
const std::chrono::milliseconds kWorkerPause(500);
// Cycles over which the last batch's rectangles fade to black.
const int kFadeCycles = 30;
// "現在検出している上体の数：" in Shift-JIS, as the console has always shown it.
const char* const kBodyCountLabel =
    "\x8c\xbb\x8d\xdd\x8c\x9f\x8f\x6f\x82\xb5\x82\xc4\x82\xa2\x82\xe9"
    "\x8f\xe3\x91\xcc\x82\xcc\x90\x94\x81\x46";

// One worker per loaded module, so one component per module.
std::unique_ptr<cv::CascadeClassifier> g_cascade;
std::atomic<bool> g_running{false};
// Clear: the worker may search. Set: g_detectedObjects waits for the cycle.
std::atomic<bool> g_resultReady{false};
std::vector<cv::Rect> g_detectedObjects;
// The newest frame for the worker; outlives deactivation.
cv::Mat g_sharedFrame;
std::mutex g_frameLock;
std::thread g_workerThread;
// The worker's copies of the configuration, fixed for an activation.
float g_downscale = 1.2f;
short g_minWidth = 60;
short g_minHeight = 60;
std::string g_instance;  // names the worker's notices
int g_fadeCounter = 0;

std::unique_ptr<cv::CascadeClassifier> loadCascade(const std::string& path)
{
  auto cascade = std::make_unique<cv::CascadeClassifier>();
  try
  {
    if (cascade->load(path) && !cascade->empty())
      return cascade;
  }
  catch (const cv::Exception&)
  {
    // A file that is not a cascade; reported by the caller like a missing one.
  }
  return nullptr;
}

// What a worker keeps from pass to pass: its images, reused while the frame
// size stays, and the faults it has told.
struct WorkerScratch
{
  cv::Mat grey;
  cv::Mat searchImage;
  RTC::FaultReport faults{g_instance};
};

// One pass: searches the shared frame, if there is one, and hands the result
// over.
void searchSharedFrame(WorkerScratch& scratch)
{
  {
    std::lock_guard<std::mutex> lock(g_frameLock);
    if (g_sharedFrame.empty())
      return;
    cv::cvtColor(g_sharedFrame, scratch.grey, cv::COLOR_BGR2GRAY);
  }
  try
  {
    torso_finder::prepareSearchImage(scratch.grey, g_downscale, scratch.searchImage);
    torso_finder::findBodies(*g_cascade, scratch.searchImage,
                             {g_downscale, g_minWidth, g_minHeight}, g_detectedObjects);
  }
  catch (const std::exception& e)
  {
    scratch.faults.fault("search", std::string("upper-body search failed: ") + e.what());
    return;
  }
  if (scratch.searchImage.empty())
  {
    std::ostringstream what;
    what << "downscale " << g_downscale << " leaves no search image of a " << scratch.grey.cols
         << " x " << scratch.grey.rows << " frame; no body can be found";
    scratch.faults.fault("downscale", what.str());
  }
  g_resultReady.store(true, std::memory_order_release);
}

void detectThread(std::shared_ptr<platform::Surroundings> surroundings)
{
  WorkerScratch scratch;
  while (g_running)
  {
    if (!g_resultReady.load(std::memory_order_acquire))
      searchSharedFrame(scratch);
    surroundings->rest(kWorkerPause, g_running);
  }
}
}  // namespace

TorsoFinder::DetectorSetup TorsoFinder::initDetector()
{
  // An activation that ended in the error state left its worker running.
  stopDetectThread();
  resetDetectState();
  // So that the next frame re-creates the frame images.
  m_image.width = m_image.height = 0;
  m_detectedImage.width = m_detectedImage.height = 0;

  g_cascade = loadCascade(m_haarcascade);
  if (!g_cascade)
  {
    std::cerr << m_haarcascade << " Couldn't open." << std::endl;
    return DetectorSetup::CascadeUnreadable;
  }
  // The shrink divisor doubles as the cascade's scale step, which must grow.
  if (!(m_downscale > 1.0f && std::isfinite(m_downscale)))
  {
    std::ostringstream what;
    what << "downscale " << m_downscale << " must be a finite number above 1";
    RTC::reportFault(getInstanceName(), what.str());
    g_cascade.reset();
    return DetectorSetup::DownscaleInvalid;
  }
  return DetectorSetup::Ready;
}

void TorsoFinder::resetDetectState()
{
  g_resultReady.store(false, std::memory_order_release);
  g_detectedObjects.clear();
  m_drawImage.release();
  g_cascade.reset();
  m_bodyCount = 0;
  m_bodyRects.fill(std::nullopt);
}

void TorsoFinder::startDetectThread()
{
  readImage();
  g_running = true;
  g_downscale = m_downscale;
  g_minWidth = m_min_object_width;
  g_minHeight = m_min_object_height;
  g_instance = getInstanceName();

  const pid_t pid = getpid();
  std::cout << "Detect Thread Start" << std::endl;
  try
  {
    g_workerThread = std::thread(detectThread, m_surroundings);
  }
  catch (const std::system_error& e)
  {
    std::cerr << "pthread_create : " << e.code().message() << std::flush;
    return;
  }
  std::cout << "[" << pid << "]thread_id1=" << g_workerThread.native_handle() << std::endl;
}

void TorsoFinder::stopDetectThread()
{
  g_running = false;
  m_surroundings->wakeRests();
  if (g_workerThread.joinable())
    g_workerThread.join();
}

void TorsoFinder::readImage()
{
  if (m_imageIn.isNew())
  {
    while (!m_imageIn.isEmpty())
      m_imageIn.read();
    // Its bytes could not be laid out as the frame's rows: no frame at all.
    const people_msgs::FrameView view(m_image);
    if (view.bytes() != people_msgs::FrameBytes::Exact)
    {
      std::ostringstream what;
      what << "image: dropped a " << m_image.width << " x " << m_image.height << " frame of "
           << m_image.pixels.length() << " bytes, not " << view.expectedBytes();
      RTC::reportFault(getInstanceName(), what.str());
      m_image.width = m_image.height = 0;
    }
  }

  if (m_image.width != m_detectedImage.width || m_image.height != m_detectedImage.height)
  {
    m_detectedImage.width = m_image.width;
    m_detectedImage.height = m_image.height;
    m_drawImage.release();
    cv::Mat sharedFrame;
    if (m_image.width != 0 && m_image.height != 0)
    {
      m_drawImage.create(m_image.height, m_image.width, CV_8UC3);
      sharedFrame.create(m_image.height, m_image.width, CV_8UC3);
    }
    std::lock_guard<std::mutex> lock(g_frameLock);
    g_sharedFrame = sharedFrame;
  }

  if (m_drawImage.empty())
    return;
  // Both images have the frame's size, which matches its byte count.
  const people_msgs::FrameView frame(m_image);
  frame.image().copyTo(m_drawImage);
  std::lock_guard<std::mutex> lock(g_frameLock);
  frame.image().copyTo(g_sharedFrame);
}

platform::KeyOutcome TorsoFinder::processFrame()
{
  readImage();
  if (g_resultReady.load(std::memory_order_acquire))
    publishResult();
  else
    fadeRememberedBodies();

  if (!m_drawImage.empty() && m_show_detected_image)
    m_surroundings->show(kWindowTitle, m_drawImage);
  return platform::keyOutcome(m_surroundings->pollKey(kKeyPollMs, {kWindowTitle}), kQuitKey);
}

void TorsoFinder::publishResult()
{
  const int count = static_cast<int>(g_detectedObjects.size());
  std::cout << kBodyCountLabel << count << std::endl;
  g_fadeCounter = kFadeCycles;
  m_bodyCount = count;

  RTC::setTimestamp(m_position);
  for (int i = 0; i < count; ++i)
  {
    const cv::Rect& body = g_detectedObjects[i];
    if (i < static_cast<int>(m_bodyRects.size()))
      m_bodyRects[i] = body;
    drawBody(body, 1.0);
    torso_finder::fillDetectionRectangle(m_position, body, g_downscale);
    m_positionOut.write();
  }

  g_detectedObjects.clear();
  g_resultReady.store(false, std::memory_order_release);
}

void TorsoFinder::fadeRememberedBodies()
{
  const double intensity = g_fadeCounter * 1.0 / kFadeCycles;
  const int remembered = std::min(m_bodyCount, static_cast<int>(m_bodyRects.size()));
  for (int i = 0; i < remembered; ++i)
  {
    if (m_bodyRects[i])
      drawBody(*m_bodyRects[i], intensity);
    if (g_fadeCounter == 0)
      m_bodyRects[i].reset();
  }
  if (g_fadeCounter > 0)
    --g_fadeCounter;
}

void TorsoFinder::drawBody(const cv::Rect& body, double intensity)
{
  if (!m_drawImage.empty())
    torso_finder::drawBodyRectangle(m_drawImage, body, g_downscale, intensity);
}

void TorsoFinder::stopDetector()
{
  stopDetectThread();
  resetDetectState();
}
