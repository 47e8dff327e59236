// One of two readers' processes stopped (as Ctrl-Z stops it) under a running
// writer: the writer keeps its period, the other reader gets every sample,
// the stopped reader's link counts the samples it let go of and is kept, and
// once the reader goes on it gets the newest samples again.
#include <gtest/gtest.h>

#include <iostream>
#include <regex>

#include "CollectingPort.h"
#include "RemoteSystem.h"

namespace
{
using namespace remote_test;

const int kRate = 20;  // Hz

long lastValue(CollectingPort& port)
{
  const std::vector<RTC::TimedLong> values = port.waitForValues<RTC::TimedLong>(1);
  return values.empty() ? 0 : values.back().data;
}

TEST(StoppedReader, HoldsUpNeitherTheWriterNorItsOtherReader)
{
  RemoteSystem system;
  system.startHost("T", "Ticker", {"exec_cxt.periodic.rate:" + std::to_string(kRate)});
  ChildProcess& stoppedHost = system.startHost("S", "Echo");
  ASSERT_TRUE(succeeded(system.ctl({"connect", "T.count", "S.TimedLong_in"})));
  // What S forwards shows what it received.
  CollectingPort throughStopped(RTC::dataTypeId<RTC::TimedLong>());
  RTCRemote::OutPortControl_var stoppedOut = system.outPort("S", "TimedLong_out");
  throughStopped.connectFrom(stoppedOut);
  CollectingPort other(RTC::dataTypeId<RTC::TimedLong>());
  RTCRemote::OutPortControl_var writer = system.outPort("T", "count");
  other.connectFrom(writer);
  ASSERT_FALSE(throughStopped.waitForValues<RTC::TimedLong>(1).empty()) << stoppedHost.describe();

  stoppedHost.suspend();
  const auto stoppedAt = std::chrono::steady_clock::now();
  const long cycleAtStop = lastValue(other);
  // Stopped until its link has had to let samples go: its queue is full.
  const std::regex stoppedLink("T\\.count -> S\\.TimedLong_in .*\\([1-9][0-9]* dropped\\)");
  std::string stoppedLinkText = "no link to S listed";
  const bool dropping = eventually([&] {
    for (const std::string& text : system.connectionsOf("T", "count"))
    {
      if (text.find("S.TimedLong_in") != std::string::npos)
        stoppedLinkText = text;
    }
    return std::regex_search(stoppedLinkText, stoppedLink);
  });
  const double stoppedSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - stoppedAt).count();
  const long cycleAtResume = lastValue(other);
  stoppedHost.resume();
  const long cycles = cycleAtResume - cycleAtStop;
  std::cout << "reader stopped for " << stoppedSeconds << " s: the writer ran " << cycles
            << " cycles (" << static_cast<double>(cycles) / stoppedSeconds << " Hz of " << kRate
            << "); the stopped link: " << stoppedLinkText << std::endl;
  EXPECT_GE(cycles, stoppedSeconds * kRate / 2);
  ASSERT_TRUE(dropping)
      << "waited for the link to the stopped reader to list dropped samples; it lists: "
      << stoppedLinkText << "\n"
      << system.host("T").describe();

  // The newest samples reach the reader that went on.
  EXPECT_TRUE(eventually([&] { return lastValue(throughStopped) > cycleAtResume; }))
      << "waited for S to forward a value above " << cycleAtResume << "; the last was "
      << lastValue(throughStopped) << "\n"
      << stoppedHost.describe();
  // The other reader missed none, before, during or after the stop.
  EXPECT_TRUE(eventually([&] { return lastValue(other) > cycleAtResume; }));
  const std::vector<RTC::TimedLong> all = other.waitForValues<RTC::TimedLong>(0);
  for (size_t k = 1; k < all.size(); ++k)
    ASSERT_EQ(all[k - 1].data + 1, all[k].data) << "value " << k;
}
}  // namespace
