// A sample on its way between two hosts whose writer stopped half way
// through sending it, as under a debugger or on a network that dropped: the
// reader waits for the rest as long as the writer takes while it runs, and a
// sample that arrives slowly arrives whole, yet a stop of the reader ends in
// bounded time all the same, its components finalised and its names unbound,
// and gives the sample up.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>

#include "CollectingPort.h"
#include "HalfSentImage.h"
#include "LinkRelay.h"
#include "PortReservation.h"
#include "RemoteSystem.h"

namespace
{
using namespace remote_test;

// Far beyond the 5 s a stop may take with the default settings, far below
// the time a stop waiting for the stopped writer would take.
const auto kStopPatience = std::chrono::seconds(10);

const char* const kGivenUp = "rtm: gave up a call still arriving when the broker ended\n";

// The reader E and the writer W, each an Echo host, W's CameraImage_out
// linked to E's CameraImage_in. W waits as long as a send takes. E's
// broker is given readerOptions.
class ImageLink
{
public:
  explicit ImageLink(const std::vector<std::string>& readerSettings = {},
                     const std::vector<std::string>& readerOptions = {})
  {
    reader = &system.startHost("E", "Echo", readerSettings, "rtc-host", readerOptions);
    writer = &system.startHost("W", "Echo", {"corba.call_timeout_ms:600000"});
    const ToolResult connected = system.ctl({"connect", "W.CameraImage_out", "E.CameraImage_in"});
    if (!succeeded(connected))
      throw std::runtime_error(describe(connected));
  }
  // A process the test stopped would sit out the grace of SIGTERM when the
  // system is taken down.
  ~ImageLink()
  {
    if (reader->running())
      reader->resume();
    writer->resume();
  }
  ImageLink(const ImageLink&) = delete;
  ImageLink& operator=(const ImageLink&) = delete;

  RemoteSystem system;
  ChildProcess* reader = nullptr;
  ChildProcess* writer = nullptr;
};

struct StopRequest
{
  const char* name;
  std::function<void(ImageLink&)> send;
};

TEST(HalfSentSample, AHostAskedToStopEndsInBoundedTimeAndGivesTheSampleUp)
{
  const std::vector<StopRequest> table{
      {"SIGTERM", [](ImageLink& link) { link.reader->requestStop(); }},
      {"rtc-ctl shutdown",
       [](ImageLink& link) {
         EXPECT_TRUE(succeeded(link.system.ctl({"shutdown", "E"})));
       }},
  };
  for (const StopRequest& row : table)
  {
    SCOPED_TRACE(row.name);
    ImageLink link;
    if (!sendHalfAnImage(link.system, "W.CameraImage_in", *link.writer, *link.reader))
      GTEST_SKIP() << "this machine's socket buffers took the whole image at once";
    ASSERT_FALSE(::testing::Test::HasFailure());

    const auto sent = std::chrono::steady_clock::now();
    row.send(link);
    const int status = link.reader->wait(kStopPatience);
    std::cout << "E ended "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count()
              << " s after " << row.name << std::endl;
    EXPECT_EQ(0, status) << "waited " << kStopPatience.count() << " s for E to end on " << row.name
                         << " with an image half received\n"
                         << link.reader->describe();
    EXPECT_EQ(1u, occurrences(link.reader->errors(), kGivenUp)) << link.reader->describe();
    // Its stop came first: the name is gone, as after any stop.
    EXPECT_THROW(RTCRemote::ComponentControl_var(link.system.component("E")),
                 CosNaming::NamingContext::NotFound);
  }
}

TEST(HalfSentSample, AWriterThatGoesOnAfterAStopDeliversTheWholeSample)
{
  ImageLink link;
  CollectingPort forwarded(RTC::dataTypeId<RTC::CameraImage>());
  RTCRemote::OutPortControl_var readerOut = link.system.outPort("E", "CameraImage_out");
  forwarded.connectFrom(readerOut);
  if (!sendHalfAnImage(link.system, "W.CameraImage_in", *link.writer, *link.reader))
    GTEST_SKIP() << "this machine's socket buffers took the whole image at once";
  ASSERT_FALSE(::testing::Test::HasFailure());

  // Well beyond the time after which a peer that is gone is given up.
  EXPECT_FALSE(eventually([&] { return !link.reader->running(); }, std::chrono::seconds(8)));
  link.writer->resume();
  const std::vector<RTC::CameraImage> received = forwarded.waitForValues<RTC::CameraImage>(1);
  ASSERT_EQ(1u, received.size()) << link.reader->describe() << link.writer->describe();
  EXPECT_EQ(2200, received[0].width);
  EXPECT_EQ(3u * 2200 * 2200, received[0].pixels.length());
  EXPECT_EQ(7, received[0].pixels[3u * 2200 * 2200 - 1]);
}
TEST(HalfSentSample, ASampleThatArrivesSlowlyArrivesWhole)
{
  // E listens on a port of its own and is reached through the relay.
  PortReservation readerPort;
  LinkRelay relay(readerPort.port(), std::chrono::milliseconds(0), 300 * 1000);
  ImageLink link({"corba.endpoint:127.0.0.1:" + std::to_string(readerPort.port())},
                 {"-ORBendPointPublish", "giop:tcp:127.0.0.1:" + std::to_string(relay.port())});

  // 3 MB at 300 kB/s: 10 s on its way.
  CollectingPort forwarded(RTC::dataTypeId<RTC::CameraImage>());
  RTCRemote::OutPortControl_var readerOut = link.system.outPort("E", "CameraImage_out");
  forwarded.connectFrom(readerOut);
  ASSERT_TRUE(succeeded(link.system.ctl({"inject", "W.CameraImage_in", "1000x1000:9"})));
  const std::vector<RTC::CameraImage> received = forwarded.waitForValues<RTC::CameraImage>(1);
  ASSERT_EQ(1u, received.size()) << link.reader->describe() << link.writer->describe();
  EXPECT_EQ(3u * 1000 * 1000, received[0].pixels.length());
  EXPECT_EQ(9, received[0].pixels[3u * 1000 * 1000 - 1]);
  EXPECT_GT(relay.forwardedBytes(), 3u * 1000 * 1000) << "the image did not come through the relay";
}
}  // namespace
