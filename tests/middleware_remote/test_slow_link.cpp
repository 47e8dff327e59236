// A link to a reader across a slow network (a relay that delays every byte
// 100 ms each way and may cap the writer's rate): the reader keeps getting
// fresh samples instead of a growing stale backlog, a large sample whose
// bytes keep moving arrives whole however long it takes, and a write given
// up part way is counted as failed, never as timed out, and the link goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "CollectingPort.h"
#include "LinkRelay.h"
#include "PortReservation.h"
#include "RemoteSystem.h"

namespace
{
using namespace remote_test;

using Seconds = std::chrono::duration<double>;
using WallClock = std::chrono::system_clock;

const std::chrono::milliseconds kOneWay{100};
// How long a stream of samples is watched.
const std::chrono::seconds kRun{10};

// The reader E, an Echo host that listens on a port of its own and is
// reached through a relay, delayed kOneWay each way and capped at
// bytesPerSecond from the writers to E.
class ReaderBehindRelay
{
public:
  explicit ReaderBehindRelay(size_t bytesPerSecond)
      : relay(readerPort.port(), kOneWay, bytesPerSecond)
  {
    reader = &system.startHost(
        "E", "Echo", {"corba.endpoint:127.0.0.1:" + std::to_string(readerPort.port())}, "rtc-host",
        {"-ORBendPointPublish", "giop:tcp:127.0.0.1:" + std::to_string(relay.port())});
  }

  // Connects what E forwards on its out-port to collector, over loopback.
  void collect(const std::string& outPort, CollectingPort& collector)
  {
    RTCRemote::OutPortControl_var forwarded = system.outPort("E", outPort);
    collector.connectFrom(forwarded);
  }

  PortReservation readerPort;
  LinkRelay relay;
  RemoteSystem system;
  ChildProcess* reader = nullptr;
};

// A sample that reached a collecting port, and how old it was then: from
// its time stamp to its arrival.
template <class DataType>
struct Received
{
  DataType value;
  WallClock::time_point arrived;
  double age;  // seconds
};

template <class DataType>
std::vector<Received<DataType>> receivedSoFar(CollectingPort& port)
{
  const std::vector<RTC::CdrSample> samples = port.waitFor(0);
  const std::vector<WallClock::time_point> arrivals = port.arrivalTimes();
  std::vector<Received<DataType>> received;
  for (size_t k = 0; k < samples.size(); ++k)
  {
    Received<DataType> one{};
    if (!RTC::unmarshalSample(*samples[k], one.value))
      continue;
    const WallClock::time_point stamped(std::chrono::duration_cast<WallClock::duration>(
        std::chrono::seconds(one.value.tm.sec) + std::chrono::nanoseconds(one.value.tm.nsec)));
    one.arrived = arrivals[k];
    one.age = Seconds(arrivals[k] - stamped).count();
    received.push_back(one);
  }
  return received;
}

// An image as rtc-ctl inject writes it: every byte is fill.
struct Image
{
  int width;
  int height;
  int fill;

  std::string text() const
  {
    return std::to_string(width) + "x" + std::to_string(height) + ":" + std::to_string(fill);
  }
  size_t bytes() const { return 3u * static_cast<size_t>(width) * static_cast<size_t>(height); }
  // By its size and last byte: checking every byte of a large image in a
  // loop would keep the machine busy.
  bool is(const RTC::CameraImage& value) const
  {
    const CORBA::ULong length = value.pixels.length();
    return value.width == width && value.height == height && length == bytes() &&
           value.pixels[length - 1] == fill;
  }
};

// True once the newest sample port received is image.
bool arrives(CollectingPort& port, const Image& image,
             std::chrono::milliseconds patience = middleware_test::kPatience)
{
  size_t seen = 0;
  return eventually(
      [&] {
        const std::vector<RTC::CdrSample> samples = port.waitFor(0);
        if (samples.size() == seen)
          return false;
        seen = samples.size();
        RTC::CameraImage newest;
        return RTC::unmarshalSample(*samples.back(), newest) && image.is(newest);
      },
      patience);
}

long newestValue(CollectingPort& port)
{
  const std::vector<RTC::TimedLong> values = port.waitForValues<RTC::TimedLong>(0);
  return values.empty() ? 0 : values.back().data;
}

// The Ticker T, writing at the rate (Hz) of the parameter, linked T.count
// -> E.TimedLong_in.
class TickerOverSlowLink : public ::testing::TestWithParam<int>
{
};

TEST_P(TickerOverSlowLink, NearlyEveryValueArrivesFreshAndInOrder)
{
  const int rate = GetParam();
  ReaderBehindRelay link(LinkRelay::kUncapped);
  ChildProcess& ticker =
      link.system.startHost("T", "Ticker", {"exec_cxt.periodic.rate:" + std::to_string(rate)});
  // What T writes, straight, and what E got through the relay.
  CollectingPort written(RTC::dataTypeId<RTC::TimedLong>());
  RTCRemote::OutPortControl_var tickerOut = link.system.outPort("T", "count");
  written.connectFrom(tickerOut);
  CollectingPort throughReader(RTC::dataTypeId<RTC::TimedLong>());
  link.collect("TimedLong_out", throughReader);
  ASSERT_TRUE(succeeded(link.system.ctl({"connect", "T.count", "E.TimedLong_in"})));
  ASSERT_TRUE(eventually([&] { return newestValue(throughReader) > 0; }))
      << "waited for a value to pass through E\n"
      << ticker.describe() << link.reader->describe();

  // The values written in the window: above first, up to last.
  const long first = newestValue(written);
  std::this_thread::sleep_for(kRun);
  const long last = newestValue(written);
  const bool lastArrived = eventually([&] { return newestValue(throughReader) >= last; });

  const std::vector<Received<RTC::TimedLong>> received =
      receivedSoFar<RTC::TimedLong>(throughReader);
  long arrivedInWindow = 0;
  double oldest = 0;
  std::string outOfOrder;
  for (size_t k = 0; k < received.size(); ++k)
  {
    const long value = received[k].value.data;
    if (k > 0 && value <= received[k - 1].value.data && outOfOrder.empty())
      outOfOrder = std::to_string(received[k - 1].value.data) + " then " + std::to_string(value);
    if (value <= first || value > last)
      continue;
    ++arrivedInWindow;
    oldest = std::max(oldest, received[k].age);
  }
  const long writtenInWindow = last - first;
  const double share = static_cast<double>(arrivedInWindow) / static_cast<double>(writtenInWindow);
  std::cout << rate << " Hz over " << kOneWay.count() << " ms each way: " << arrivedInWindow
            << " of " << writtenInWindow << " values written in " << kRun.count() << " s arrived ("
            << 100 * share << " %), the oldest " << oldest << " s old" << std::endl;
  EXPECT_TRUE(lastArrived) << "waited for E to forward " << last << "; the newest it forwarded is "
                           << newestValue(throughReader);
  EXPECT_GE(share, 0.9);
  EXPECT_LE(oldest, 1.0);
  EXPECT_EQ("", outOfOrder) << "values arrived out of order";
}

INSTANTIATE_TEST_SUITE_P(Rates, TickerOverSlowLink, ::testing::Values(10, 50),
                         [](const ::testing::TestParamInfo<int>& rate) {
                           return "At" + std::to_string(rate.param) + "Hz";
                         });

// The writer W, an Echo host with the default call time-out, linked
// W.CameraImage_out -> E.CameraImage_in; what E forwards is collected.
class ImageLink
{
public:
  explicit ImageLink(size_t bytesPerSecond) : link(bytesPerSecond)
  {
    writer = &link.system.startHost("W", "Echo");
    const ToolResult connected =
        link.system.ctl({"connect", "W.CameraImage_out", "E.CameraImage_in"});
    if (!succeeded(connected))
      throw std::runtime_error(describe(connected));
    link.collect("CameraImage_out", forwarded);
  }

  // Written into W, which sends it on to E.
  ::testing::AssertionResult write(const Image& image)
  {
    return succeeded(link.system.ctl({"inject", "W.CameraImage_in", image.text()}));
  }
  // W's line for the link; empty when it lists none.
  std::string linkText()
  {
    for (const std::string& text : link.system.connectionsOf("W", "CameraImage_out"))
    {
      if (text.find("E.CameraImage_in") != std::string::npos)
        return text;
    }
    return "";
  }
  std::string describeHosts() { return writer->describe() + link.reader->describe(); }

  ReaderBehindRelay link;
  ChildProcess* writer = nullptr;
  CollectingPort forwarded{RTC::dataTypeId<RTC::CameraImage>()};
};

TEST(ImagesOverSlowLink, WrittenFasterThanTheLinkCarriesTheyKeepArrivingFresh)
{
  ImageLink images(3 * 1000 * 1000);
  // Numbered by their bytes, as fast as inject writes them.
  int count = 0;
  const auto end = std::chrono::steady_clock::now() + kRun;
  while (std::chrono::steady_clock::now() < end)
  {
    ASSERT_TRUE(images.write(Image{640, 480, count % 256}));
    ++count;
  }
  const WallClock::time_point writingEnded = WallClock::now();
  const bool newestArrived = arrives(images.forwarded, Image{640, 480, (count - 1) % 256});

  const std::vector<Received<RTC::CameraImage>> received =
      receivedSoFar<RTC::CameraImage>(images.forwarded);
  double oldest = 0;
  double longestWait = 0;  // for the next image, between the first and the end of writing
  for (size_t k = 0; k < received.size(); ++k)
  {
    oldest = std::max(oldest, received[k].age);
    const WallClock::time_point next =
        k + 1 < received.size() ? std::min(received[k + 1].arrived, writingEnded) : writingEnded;
    if (received[k].arrived < writingEnded)
      longestWait = std::max(longestWait, Seconds(next - received[k].arrived).count());
  }
  std::cout << count << " images of 640x480 written in " << kRun.count() << " s through 3 MB/s and "
            << kOneWay.count() << " ms each way: " << received.size() << " arrived, the oldest "
            << oldest << " s old; the longest wait for the next " << longestWait << " s"
            << std::endl;
  ASSERT_FALSE(received.empty()) << images.describeHosts();
  EXPECT_TRUE(newestArrived) << "waited for the last image written, filled with "
                             << (count - 1) % 256 << "\n"
                             << images.describeHosts();
  EXPECT_LE(longestWait, 2.0);
  EXPECT_LE(oldest, 4.0);
}

TEST(ImagesOverSlowLink, ALargeImageWhoseBytesKeepMovingArrivesWhole)
{
  // About 6 s on its way, many times the call time-out; the patience
  // leaves room for many round trips on the way.
  ImageLink images(1000 * 1000);
  const Image large{1920, 1080, 3};
  const auto writtenAt = std::chrono::steady_clock::now();
  ASSERT_TRUE(images.write(large));
  const bool whole = arrives(images.forwarded, large, std::chrono::seconds(60));
  std::cout << "a 1920x1080 image through 1 MB/s: "
            << (whole ? "arrived whole after " : "had not arrived after ")
            << Seconds(std::chrono::steady_clock::now() - writtenAt).count()
            << " s; the link: " << images.linkText() << std::endl;
  EXPECT_TRUE(whole) << images.describeHosts();
  const std::string linkText = images.linkText();
  EXPECT_EQ(0u, occurrences(linkText, "failed")) << linkText;
  EXPECT_EQ(0u, occurrences(linkText, "timed out")) << linkText;
}

// A large image whose write cannot end: the reader is stopped once some
// hundreds of kB of it went through, or the link is too slow for a piece of
// it to cross within the call time-out.
struct GivenUpWrite
{
  const char* name;
  size_t bytesPerSecond;
  Image image;
  bool readerStoppedPartWay;
};

void PrintTo(const GivenUpWrite& row, std::ostream* out)
{
  *out << row.name;
}

class WriteGivenUpPartWay : public ::testing::TestWithParam<GivenUpWrite>
{
};

TEST_P(WriteGivenUpPartWay, CountsAsFailedNotTimedOutAndTheLinkGoesOn)
{
  const GivenUpWrite& row = GetParam();
  ImageLink images(row.bytesPerSecond);
  const size_t before = images.link.relay.forwardedBytes();
  ASSERT_TRUE(images.write(row.image));
  // Lets the reader go on when the test ends, however it ends.
  std::optional<Suspension> stopped;
  if (row.readerStoppedPartWay)
  {
    const size_t partWay = 300 * 1000;
    ASSERT_TRUE(eventually([&] { return images.link.relay.forwardedBytes() >= before + partWay; }))
        << "waited for " << partWay << " bytes of the image to pass the relay; "
        << images.link.relay.forwardedBytes() - before << " did\n"
        << images.describeHosts();
    stopped.emplace(*images.link.reader);
  }

  // Found out within about the call time-out; the patience leaves room for
  // a busy machine.
  const auto patience = std::chrono::seconds(15);
  const std::regex failedWithReason("\\([1-9][0-9]* failed, last: [^)]");
  const auto from = std::chrono::steady_clock::now();
  std::string linkText;
  const bool failed = eventually(
      [&] {
        linkText = images.linkText();
        return std::regex_search(linkText, failedWithReason);
      },
      patience);
  std::cout << row.name << ": after " << Seconds(std::chrono::steady_clock::now() - from).count()
            << " s the link lists: " << linkText << std::endl;
  EXPECT_TRUE(failed) << "waited " << patience.count()
                      << " s for the link to list the write as failed with a reason\n"
                      << images.describeHosts();
  EXPECT_EQ(0u, occurrences(linkText, "timed out")) << linkText;

  stopped.reset();
  const Image newer{16, 16, 5};
  ASSERT_TRUE(images.write(newer));
  EXPECT_TRUE(arrives(images.forwarded, newer))
      << "waited for an image written after the one given up\n"
      << images.describeHosts();
  linkText = images.linkText();
  EXPECT_NE("", linkText) << "the link to E is gone";
  EXPECT_EQ(0u, occurrences(linkText, "timed out")) << linkText;
}

INSTANTIATE_TEST_SUITE_P(
    Writes, WriteGivenUpPartWay,
    ::testing::Values(GivenUpWrite{"ReaderStopped", 1000 * 1000, Image{1920, 1080, 3}, true},
                      GivenUpWrite{"PieceTooSlowToCross", 20 * 1000, Image{640, 480, 3}, false}),
    [](const ::testing::TestParamInfo<GivenUpWrite>& row) { return std::string(row.param.name); });
}  // namespace
