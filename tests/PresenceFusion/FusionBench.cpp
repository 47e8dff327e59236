/*
 * Turns plain test values into the component's input messages and wraps a PresenceFusion component
 * in a bench that drives it. Rectangles become two-point clouds, scans become 800-reading range
 * data, OpenCV pictures become packed camera images, and skin masks become white pictures with
 * skin-coloured rectangles. The FusionBench constructor gives the component the recording
 * surroundings and activates it. Tests then only send inputs, call cycle, and read the console
 * lines, the shown windows and the receivers. The worked-example scene, rayEnd and reportLine give
 * the tests the values they compare against.
 */
#include "FusionBench.h"

#include <cmath>
#include <cstring>

#include "PresenceFusion.h"

namespace fusion_test
{
// Thirty exclamation marks, the line that kWorkedExampleReport lists right after an accepted
// candidate's line.
const std::string kAcceptedLine(30, '!');

// getline drops each newline, so a final newline adds no empty entry. Emptying the stream
// afterwards means the next call sees only text written since this one.
std::vector<std::string> takeLines(std::ostringstream& written)
{
  std::vector<std::string> lines;
  std::istringstream text(written.str());
  for (std::string line; std::getline(text, line);)
    lines.push_back(line);
  written.str("");
  return lines;
}

// Point 0 carries corner (x0, y0) and point 1 carries (x1, y1). The stamp's nsec is always 500, so
// messages built here differ in time only by the second passed in.
RTC::PointCloud detection(const Rect& rect, unsigned long second)
{
  RTC::PointCloud cloud{};
  cloud.tm.sec = static_cast<CORBA::ULong>(second);
  cloud.tm.nsec = 500;
  cloud.points.length(2);
  cloud.points[0] = RTC::PointCloudPoint{};
  cloud.points[1] = RTC::PointCloudPoint{};
  cloud.points[0].point.x = rect.x0;
  cloud.points[0].point.y = rect.y0;
  cloud.points[1].point.x = rect.x1;
  cloud.points[1].point.y = rect.y1;
  return cloud;
}

// Every one of the 800 steps starts at 0 mm, which the tests treat as no reading.
Scan::Scan()
{
  m_data.ranges.length(800);
  for (CORBA::ULong i = 0; i < 800; ++i)
    m_data.ranges[i] = 0.0;
}

// The range is inclusive and must stay within 0 to 799. Returning *this lets runs chain, as in
// Scan().run(300, 320, 1500).run(380, 388, 2000).
Scan& Scan::run(int first, int last, double distance)
{
  for (int step = first; step <= last; ++step)
    m_data.ranges[static_cast<CORBA::ULong>(step)] = distance;
  return *this;
}

// A non-continuous Mat, such as a region of a larger picture, is cloned first so that one memcpy
// covers every row. A 640 x 480 CV_8UC3 picture gives 921600 bytes. The copy is skipped for an
// empty picture.
RTC::CameraImage cameraImage(const cv::Mat& bgr)
{
  RTC::CameraImage image{};
  image.width = static_cast<CORBA::UShort>(bgr.cols);
  image.height = static_cast<CORBA::UShort>(bgr.rows);
  const cv::Mat packed = bgr.isContinuous() ? bgr : bgr.clone();
  image.pixels.length(static_cast<CORBA::ULong>(packed.total() * packed.elemSize()));
  if (image.pixels.length() > 0)
    std::memcpy(image.pixels.get_buffer(), packed.data, image.pixels.length());
  return image;
}

// Later rectangles overwrite earlier ones where they overlap. The Scalar is in BGR order and
// matches kSkinPixel.
cv::Mat skinMask(const std::vector<cv::Rect>& skin)
{
  cv::Mat mask(480, 640, CV_8UC3, cv::Scalar(255, 255, 255));
  for (const cv::Rect& area : skin)
    mask(area).setTo(cv::Scalar(0, 250, 205));
  return mask;
}

// The senders and receivers are initialised after harness, in declaration order, so the ports they
// connect to already exist. The reference dynamic_cast throws std::bad_cast if the harness built
// something other than a PresenceFusion. The surroundings are handed over before activation.
FusionBench::FusionBench(std::vector<std::string> overrides)
    : harness(PresenceFusionInit, "PresenceFusion", std::move(overrides)),
      surroundings(std::make_shared<testing_support::FakeSurroundings>()),
      faces("Faces", harness.inPort("Faces")),
      torsos("Torsos", harness.inPort("Torsos")),
      skin("Skin", harness.inPort("Skin")),
      segments("Segments", harness.inPort("Segments")),
      frame("OriginalImage", harness.inPort("OriginalImage")),
      detectedImage("DetectedImage", harness.outPort("DetectedImage")),
      humanCount("HumanCount", harness.outPort("HumanCount")),
      targetPoint("TargetPoint", harness.outPort("TargetPoint")),
      human("Human", harness.outPort("Human"))
{
  dynamic_cast<PresenceFusion&>(*harness.component()).setSurroundings(surroundings);
  EXPECT_EQ(RTC::RTC_OK, harness.activate());
}

// Each rectangle goes out as its own message, and all of them carry the same second.
void FusionBench::sendFaces(unsigned long second, const std::vector<Rect>& rects)
{
  for (const Rect& rect : rects)
    faces.send(detection(rect, second));
}

void FusionBench::sendBodies(unsigned long second, const std::vector<Rect>& rects)
{
  for (const Rect& rect : rects)
    torsos.send(detection(rect, second));
}

// Draining the console after the single tick is what limits the result to that one cycle's lines.
std::vector<std::string> FusionBench::cycle()
{
  harness.tick();
  return takeLines(surroundings->consoleText);
}

// Titles come in the order the windows were recorded, covering everything recorded since the
// surroundings were made or last cleared.
std::vector<std::string> FusionBench::shownTitles() const
{
  std::vector<std::string> titles;
  for (const testing_support::FakeSurroundings::Shown& window : surroundings->shown)
    titles.push_back(window.title);
  return titles;
}

// Everything is sent before any tick, so a single cycle sees the whole scene.
void sendWorkedExample(FusionBench& bench)
{
  bench.sendScan(Scan().run(300, 320, 1500));
  bench.sendSkin(skinMask({cv::Rect(460, 100, 40, 40)}));
  bench.sendFaces(100, {{460, 100, 500, 140}});
  bench.sendBodies(100, {{430, 130, 530, 270}});
}

const std::vector<std::string> kWorkedExampleReport{"<clear>", "human[1]:FB=1,FS=1,FL=1,BS=0,BL=1",
                                                    kAcceptedLine, "x=657.924,y=1348.01,z=1313"};

// Step 384 is straight ahead, and one turn is 1024 steps, so t is the angle from ahead in radians.
// The forward part plus 60 mm and the sideways part give the horizontal angle, and the 240 mm drop
// gives the vertical one. Each angle is divided by its span constant and scaled to 640 or 480
// pixels. Example: step 384 at 2000 mm gives ahead 2060, horizontal 0, vertical 0.1160, so the
// point is (320, 285). Steps above 384 land left of centre.
cv::Point rayEnd(int step, double reading)
{
  const double pi = 3.141592653589793;
  const double t = (step - 384) / 1024.0 * 2.0 * pi;
  const double ahead = reading * std::cos(t) + 60.0;
  const double horizontal = std::atan2(reading * std::sin(t), ahead);
  const double vertical = std::atan2(240.0, ahead);
  return cv::Point(static_cast<int>(320.0 - horizontal / 1.9198621771937625 * 640.0),
                   static_cast<int>(240.0 + vertical / 1.2217304763960306 * 480.0));
}

// An exact comparison with BGR (0, 0, 255), so an anti-aliased or blended pixel is not red.
bool isRed(const cv::Mat& view, cv::Point at)
{
  return view.at<cv::Vec3b>(at) == kRed;
}

// For example, reportLine(1, 1, 0, 1, 0, 0) gives "human[1]:FB=1,FS=0,FL=1,BS=0,BL=0".
std::string reportLine(int count, int FB, int FS, int FL, int BS, int BL)
{
  return "human[" + std::to_string(count) + "]:FB=" + std::to_string(FB) +
         ",FS=" + std::to_string(FS) + ",FL=" + std::to_string(FL) + ",BS=" + std::to_string(BS) +
         ",BL=" + std::to_string(BL);
}
}  // namespace fusion_test
