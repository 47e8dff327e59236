// A PresenceFusion component in a stepped harness, wired to test-side ports
// on all nine of its ports, with surroundings that record the picture, the
// console and the pauses instead of showing, printing and sleeping.
#pragma once

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "ComponentHarness.h"
#include "FakeSurroundings.h"
#include "rtm/DataInPort.h"
#include "rtm/DataOutPort.h"
#include "rtm/idl/BasicDataTypeSkel.h"
#include "rtm/idl/ExtendedDataTypesSkel.h"
#include "rtm/idl/InterfaceDataTypesSkel.h"

namespace fusion_test
{
// What was written to a stream since the last call, one entry a line.
std::vector<std::string> takeLines(std::ostringstream& written);

template <class DataType>
class Sender
{
public:
  Sender(const char* name, RTC::InPortBase& target) : m_port(name, m_data)
  {
    EXPECT_TRUE(m_port.connect(target));
  }
  void send(const DataType& value) { m_port.write(value); }

private:
  DataType m_data{};
  RTC::OutPort<DataType> m_port;
};

template <class DataType>
class Receiver
{
public:
  Receiver(const char* name, RTC::OutPortBase& source) : m_port(name, m_data)
  {
    EXPECT_TRUE(source.connect(m_port));
  }
  // Everything received since the last call, oldest first.
  std::vector<DataType> take()
  {
    std::vector<DataType> values;
    while (m_port.read())
      values.push_back(m_data);
    return values;
  }

private:
  DataType m_data{};
  RTC::InPort<DataType> m_port;
};

struct Rect
{
  double x0, y0, x1, y1;
};

RTC::PointCloud detection(const Rect& rect, unsigned long second);
// A scan of 800 zero readings with the given readings set.
class Scan
{
public:
  Scan();
  // Steps first to last, both included, read distance mm.
  Scan& run(int first, int last, double distance);
  const RTC::RangeData& data() const { return m_data; }

private:
  RTC::RangeData m_data{};
};
RTC::CameraImage cameraImage(const cv::Mat& bgr);
// A 640 x 480 skin mask: skin, (0, 250, 205), in the given rectangles (image
// pixels, end excluded), white elsewhere.
cv::Mat skinMask(const std::vector<cv::Rect>& skin);

const cv::Vec3b kSkinPixel(0, 250, 205);
const cv::Vec3b kWhite(255, 255, 255);
const cv::Vec3b kBlack(0, 0, 0);
const cv::Vec3b kRed(0, 0, 255);

class FusionBench
{
public:
  explicit FusionBench(std::vector<std::string> overrides = {});

  void sendFaces(unsigned long second, const std::vector<Rect>& rects);
  void sendBodies(unsigned long second, const std::vector<Rect>& rects);
  void sendScan(const Scan& scan) { segments.send(scan.data()); }
  void sendFrame(const cv::Mat& bgr) { frame.send(cameraImage(bgr)); }
  void sendBlackFrame() { sendFrame(cv::Mat(480, 640, CV_8UC3, cv::Scalar::all(0))); }
  void sendSkin(const cv::Mat& bgr) { skin.send(cameraImage(bgr)); }

  // One cycle; gives the console lines it wrote, a clear as "<clear>".
  std::vector<std::string> cycle();
  const cv::Mat& lastView() const { return surroundings->shown.back().image; }
  std::vector<std::string> shownTitles() const;

  testing_support::ComponentHarness harness;
  std::shared_ptr<testing_support::FakeSurroundings> surroundings;
  Sender<RTC::PointCloud> faces;
  Sender<RTC::PointCloud> torsos;
  Sender<RTC::CameraImage> skin;
  Sender<RTC::RangeData> segments;
  Sender<RTC::CameraImage> frame;
  Receiver<RTC::CameraImage> detectedImage;
  Receiver<RTC::TimedShort> humanCount;
  Receiver<RTC::TimedPoint2D> targetPoint;
  Receiver<RTC::TimedPose3D> human;
};

// The scene worked through by hand in the tests: one segment from step 300
// to step 320 at 1500 mm, a face (460, 100)-(500, 140) full of skin and an
// upper body (430, 130)-(530, 270) with little skin, all of second 100.
// Accepted with the body's position (657.9243578077915, 1348.0116985409306, 1313).
void sendWorkedExample(FusionBench& bench);
extern const std::vector<std::string> kWorkedExampleReport;

// Where the ray of a scan reading ends in the picture: the reading seen from
// the camera 60 mm behind the sensor, in the scan plane 240 mm below it.
cv::Point rayEnd(int step, double reading);
bool isRed(const cv::Mat& view, cv::Point at);

// The console line of one candidate.
std::string reportLine(int count, int FB, int FS, int FL, int BS, int BL);
extern const std::string kAcceptedLine;
}  // namespace fusion_test
