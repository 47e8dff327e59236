// The reader's process is killed under a running writer: the writer goes on
// with its cycles, counts the writes the dead reader missed, drops the dead
// link with one message, and a reader connected afterwards receives its
// values.
#include <gtest/gtest.h>

#include <regex>

#include "CollectingPort.h"
#include "RemoteSystem.h"

namespace
{
using namespace remote_test;

class ReaderLoss : public ::testing::Test
{
protected:
  // Starts a reader process R, connects the writer to it with rtc-ctl and
  // watches what R forwards; returns once values flow.
  void startReader(CollectingPort& watcher)
  {
    system.startHost("R", "Echo");
    ASSERT_TRUE(succeeded(system.ctl({"connect", "T.count", "R.TimedLong_in"})));
    watch("R", "TimedLong_out", watcher);
    expectConsecutive(watcher.waitForValues<RTC::TimedLong>(3), 3);
  }

  void watch(const std::string& instance, const std::string& port, CollectingPort& watcher)
  {
    RTCRemote::OutPortControl_var out = system.outPort(instance, port);
    watcher.connectFrom(out);
  }

  // The writer counts its cycles: a run without a gap is a run of cycles.
  static void expectConsecutive(const std::vector<RTC::TimedLong>& values, size_t count)
  {
    ASSERT_GE(values.size(), count);
    for (size_t k = 1; k < values.size(); ++k)
      ASSERT_EQ(values[k - 1].data + 1, values[k].data) << "value " << k;
  }

  unsigned long failedWrites()
  {
    RTCRemote::ComponentControl_var writer = system.component("T");
    RTCRemote::PortProfileList_var ports = writer->ports();  // "count" alone
    return ports[0].failedWrites;
  }

  RemoteSystem system;
};

TEST_F(ReaderLoss, WriterKeepsCyclingReportsTheBrokenLinkAndFeedsANewReader)
{
  // Slow enough that a link's queue of 64 outlasts any stall of its sender
  // on a busy machine: the test's reader must see every cycle.
  system.startHost("T", "Ticker", {"exec_cxt.periodic.rate:20"});
  CollectingPort firstReader(RTC::dataTypeId<RTC::TimedLong>());
  ASSERT_NO_FATAL_FAILURE(startReader(firstReader));
  EXPECT_EQ(0u, failedWrites());

  system.host("R").kill();
  const unsigned long failedBefore = failedWrites();
  // A second reader, the test itself, sees every cycle; the link to the dead
  // reader tries and misses these cycles' samples until it is dropped.
  CollectingPort secondReader(RTC::dataTypeId<RTC::TimedLong>());
  watch("T", "count", secondReader);
  const size_t cycles = 20;
  ASSERT_NO_FATAL_FAILURE(
      expectConsecutive(secondReader.waitForValues<RTC::TimedLong>(cycles), cycles));
  EXPECT_TRUE(eventually([&] { return failedWrites() >= failedBefore + cycles; }))
      << failedWrites() << " failed writes, " << failedBefore << " before";

  const std::string dropped =
      "T.count -> R.TimedLong_in: the reader has been gone for 3 s (CORBA::TRANSIENT); the link is dropped\n";
  EXPECT_TRUE(eventually([&] { return !system.lists("T", "count", "R.TimedLong_in"); }))
      << "waited for the dead link to be dropped\n"
      << system.host("T").describe();
  EXPECT_TRUE(eventually([&] { return occurrences(system.host("T").errors(), dropped) == 1; }))
      << system.host("T").describe();
  const std::string listing = system.ctl({"list"}).out;
  EXPECT_TRUE(
      std::regex_search(listing, std::regex("out count  TimedLong  failed writes [1-9][0-9]*\n")))
      << listing;
  EXPECT_EQ(std::string::npos, listing.find("R.TimedLong_in")) << listing;

  // The reader restarted in a new process, connected anew.
  CollectingPort newReader(RTC::dataTypeId<RTC::TimedLong>());
  ASSERT_NO_FATAL_FAILURE(startReader(newReader));
  const std::vector<RTC::TimedLong> late = newReader.waitForValues<RTC::TimedLong>(3);
  ASSERT_FALSE(late.empty());
  EXPECT_GT(late.front().data, firstReader.waitForValues<RTC::TimedLong>(0).back().data);
}
}  // namespace
