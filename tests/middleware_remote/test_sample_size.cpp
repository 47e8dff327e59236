// What a reader of another process holds and takes is bounded: an in-port
// that is not read keeps no more than its count and bytes allow, and lists
// what it dropped; a message over the limit is refused by the process that
// would send or take it, the writer counts it, and both go on working.
#include <gtest/gtest.h>

#include "CollectingPort.h"
#include "PortCalls.h"
#include "RemoteSystem.h"

namespace
{
using namespace remote_test;

RTC::CameraImage image(CORBA::UShort width, CORBA::UShort height)
{
  RTC::CameraImage value{};
  value.width = width;
  value.height = height;
  value.bpp = 24;
  value.pixels.length(3u * width * height);
  return value;
}

TEST(SampleSize, AnUnreadInPortKeepsWithinItsBoundsAndListsWhatItDropped)
{
  RemoteSystem system;
  // Two 640 x 480 frames fit, a third does not.
  system.startHost("E", "Echo", {"port.inport.buffer_bytes:2000000"});
  ASSERT_TRUE(succeeded(system.ctl({"deactivate", "E"})));

  RTCRemote::InPortControl_var frames = system.inPort("E", "CameraImage_in");
  for (int i = 0; i < 5; ++i)
    ASSERT_EQ(RTCRemote::PUT_OK, putValue(frames, image(640, 480))) << "frame " << i;
  RTCRemote::InPortControl_var numbers = system.inPort("E", "TimedLong_in");
  for (CORBA::Long i = 0; i < 70; ++i)
    ASSERT_EQ(RTCRemote::PUT_OK, putValue(numbers, RTC::TimedLong{{0, 0}, i})) << "number " << i;

  const ToolResult listing = system.ctl({"list"});
  ASSERT_TRUE(succeeded(listing));
  for (const char* line :
       {"\n  in  CameraImage_in  CameraImage  dropped 3\n",
        "\n  in  TimedLong_in  TimedLong  dropped 6\n", "\n  in  TimedShort_in  TimedShort\n"})
    EXPECT_NE(std::string::npos, listing.out.find(line)) << line << listing.out;
}

TEST(SampleSize, AMessageOverTheLimitIsRefusedCountedAndBothSidesGoOn)
{
  RemoteSystem system;
  system.startHost("Small", "Echo", {"corba.max_message_bytes:1048576"});
  system.startHost("Large", "Echo");
  ASSERT_TRUE(succeeded(system.ctl({"connect", "Large.CameraImage_out", "Small.CameraImage_in"})));
  CollectingPort forwarded(RTC::dataTypeId<RTC::CameraImage>());
  RTCRemote::OutPortControl_var smallOut = system.outPort("Small", "CameraImage_out");
  forwarded.connectFrom(smallOut);

  // 1.4 MB: within the limit of rtc-ctl and Large, over that of Small.
  ASSERT_TRUE(succeeded(system.ctl({"inject", "Large.CameraImage_in", "800x600"})));
  const std::string refused = "\n  out CameraImage_out  CameraImage  failed writes 1\n";
  std::string listing;
  EXPECT_TRUE(eventually([&] {
    listing = system.ctl({"list"}).out;
    return listing.find(refused) != std::string::npos;
  })) << "waited for"
      << refused << "in:\n"
      << listing << system.host("Small").describe();

  // 18 MB: over this process's own limit, so never sent.
  RTCRemote::InPortControl_var largeIn = system.inPort("Large", "CameraImage_in");
  EXPECT_THROW(putValue(largeIn, image(3000, 2000)), CORBA::MARSHAL);

  // Both still at work: a small frame goes through Large and Small.
  ASSERT_TRUE(succeeded(system.ctl({"inject", "Large.CameraImage_in", "64x48:5"})));
  const std::vector<RTC::CameraImage> received = forwarded.waitForValues<RTC::CameraImage>(1);
  ASSERT_EQ(1u, received.size()) << system.host("Small").describe()
                                 << system.host("Large").describe();
  EXPECT_EQ(64, received[0].width);
  EXPECT_TRUE(system.host("Small").running());
  EXPECT_TRUE(system.host("Large").running());
}
}  // namespace
