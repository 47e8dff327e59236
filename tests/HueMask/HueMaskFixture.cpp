/*
 * Builds each test's HueMask through the harness and installs the fake surroundings before any
 * tick. It also connects a test camera port to the component's input and the component's output to
 * a test reader. Tests then step the manager with tick and wait for worker passes with settle.
 */
#include "HueMaskFixture.h"

HueMaskTest::HueMaskTest()
{
  dynamic_cast<HueMask&>(*harness.component()).setSurroundings(surroundings);
  m_camera.connect(harness.inPort("image"));
  harness.outPort("detectedImage").connect(m_skinIn);
}

void HueMaskTest::send(const RTC::CameraImage& frame)
{
  m_camera.write(frame);
}

std::vector<RTC::CameraImage> HueMaskTest::takePublished()
{
  std::vector<RTC::CameraImage> masks;
  // Each read copies the next queued mask into m_skin; the loop stops once nothing is queued.
  while (m_skinIn.read())
    masks.push_back(m_skin);
  return masks;
}

void HueMaskTest::settle()
{
  ASSERT_TRUE(surroundings->awaitPauses(surroundings->pauses() + 2))
      << "the worker stopped passing";
}

std::vector<RTC::CameraImage> HueMaskTest::publishedOverCycles()
{
  std::vector<RTC::CameraImage> masks;
  for (int cycle = 0; cycle < 3; ++cycle)
  {
    harness.tick();
    settle();
    for (const RTC::CameraImage& mask : takePublished())
      masks.push_back(mask);
  }
  return masks;
}

RTC::CameraImage HueMaskTest::maskOf(const RTC::CameraImage& frame)
{
  send(frame);
  harness.tick();
  settle();
  // Publishes whatever was finished before the frame arrived, if anything.
  harness.tick();
  takePublished();
  settle();
  // After a full worker pass on the frame, this tick publishes its mask, the only one expected; an
  // empty frame is returned when none arrives.
  harness.tick();
  std::vector<RTC::CameraImage> masks = takePublished();
  EXPECT_EQ(masks.size(), 1u);
  return masks.empty() ? RTC::CameraImage{} : masks.back();
}

void HueMaskTest::activateWith(const std::map<std::string, std::string>& thresholds)
{
  // The same values as the profile's defaults, so each threshold not given keeps its default.
  std::map<std::string, std::string> settings{{"minH", "0"},   {"maxH", "15"}, {"minS", "50"},
                                              {"maxS", "255"}, {"minV", "0"},  {"maxV", "255"}};
  for (const auto& threshold : thresholds)
    settings[threshold.first] = threshold.second;
  for (const auto& setting : settings)
    ASSERT_TRUE(harness.configure(setting.first, setting.second)) << setting.first;
  ASSERT_EQ(harness.activate(), RTC::RTC_OK);
}
