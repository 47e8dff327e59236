// The camera stand-in hosted in a manager the test steps: a source that
// yields no frame is refused at activation with a message naming the file.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "ComponentHarness.h"
#include "ScratchDir.h"
#include "rtm/DataInPort.h"
#include "rtm/idl/InterfaceDataTypesSkel.h"

extern "C" void CameraPlayerInit(RTC::Manager* manager);

namespace
{
const std::string kFrame = SCENE_DIR "/vtest_544.png";

std::string contents(const std::string& path)
{
  std::ostringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

struct UnplayableSource
{
  std::string source;
  std::string message;  // after "CameraPlayer0: "
};

// Activation on the row's source is refused with its message; once reset,
// the component activates on a frame of the scene and plays it.
void expectRefusedUntilReset(const UnplayableSource& row)
{
  // Outlives the component, which holds its connection.
  RTC::CameraImage image{};
  RTC::InPort<RTC::CameraImage> imageIn{"image", image};
  testing_support::ComponentHarness harness(CameraPlayerInit, "CameraPlayer",
                                            {"CameraPlayer.conf.default.source:" + row.source});
  ASSERT_NE(harness.component(), nullptr);
  ::testing::internal::CaptureStderr();
  const RTC::ReturnCode_t activated = harness.activate();
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(activated, RTC::RTC_ERROR);
  EXPECT_NE(errors.find("CameraPlayer0: " + row.message), std::string::npos) << errors;

  ASSERT_EQ(harness.reset(), RTC::RTC_OK);
  ASSERT_TRUE(harness.configure("source", kFrame));
  ASSERT_TRUE(harness.outPort("image").connect(imageIn));
  ASSERT_EQ(harness.activate(), RTC::RTC_OK);
  harness.tick();
  ASSERT_TRUE(imageIn.read());
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 480u);
}

TEST(CameraPlayer, RefusesActivationOnASourceThatYieldsNoFrame)
{
  const middleware_test::ScratchDir scratch;
  const std::string frame = contents(kFrame);
  ASSERT_FALSE(frame.empty()) << "cannot read " << kFrame;
  const std::string truncated = scratch.write("truncated.png", frame.substr(0, frame.size() / 2));
  std::mt19937 random(544);
  std::string noiseBytes(5000, '\0');
  for (char& byte : noiseBytes)
    byte = static_cast<char>(random());
  const std::string noise = scratch.write("noise.png", noiseBytes);
  const std::string missing = scratch.path() + "/missing.png";

  const UnplayableSource table[] = {
      {missing, "cannot read " + missing + " as an image or a video"},
      {kFrame + ", " + truncated, "cannot read image " + truncated},
      {truncated, "cannot read " + truncated + " as an image or a video"},
      {noise, "cannot read " + noise + " as an image or a video"},
  };
  for (const UnplayableSource& row : table)
  {
    SCOPED_TRACE(row.source);
    expectRefusedUntilReset(row);
  }
}
}  // namespace
