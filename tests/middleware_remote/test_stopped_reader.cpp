// One of two readers' processes stopped (as Ctrl-Z stops it) under a running
// writer: the writer keeps its period, the other reader gets every sample,
// the stopped reader's link counts the samples it let go of and is kept, and
// once the reader goes on it gets the newest samples again. The writes that
// a stopped reader, an in-port or print, held up reach it in the order
// written, the newest last; the writer counts the one it sent unanswered as
// timed out and those that waited too long as dropped, none as failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <regex>
#include <thread>

#include "CollectingPort.h"
#include "RemoteSystem.h"

namespace
{
using namespace remote_test;

using middleware_test::kPatience;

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

// Writes 1 to 5 into A, an Echo, while the process of a reader of
// A.TimedLong_out is stopped. The first write goes out and times out after
// the call time-out (1 s); the link then only asks whether the reader
// answers, and the later writes wait, those older than the call time-out
// dropped. The reader goes on with the first write waiting in its broker,
// then gets the newest.
class HeldUpWrites : public ::testing::Test
{
protected:
  static constexpr int kNewest = 5;

  void SetUp() override { writerHost = &system.startHost("A", "Echo"); }

  // 0, through the reader's link, before anything is stopped.
  void writeZero() { ASSERT_TRUE(succeeded(system.ctl({"inject", "A.TimedLong_in", "0"}))); }

  // Writes 1 to kNewest, 0.3 s apart, with reader stopped; resumes it once
  // the writer's link to readerName ("instance.port") lists the write it
  // sent as timed out. The reader goes on however this ends: a stopped
  // process would sit out the grace of SIGTERM when the system is taken
  // down.
  void writeWhileStopped(ChildProcess& reader, const std::string& readerName)
  {
    m_readerName = readerName;
    reader.suspend();
    const auto stoppedAt = std::chrono::steady_clock::now();
    ::testing::AssertionResult written = ::testing::AssertionSuccess();
    for (int value = 1; value <= kNewest && written; ++value)
    {
      std::this_thread::sleep_until(stoppedAt + (value - 1) * std::chrono::milliseconds(300));
      written = succeeded(system.ctl({"inject", "A.TimedLong_in", std::to_string(value)}));
    }
    const std::string held = readerName + " (1 timed out)";
    const bool heldUp =
        written && eventually([&] { return linkText().find(held) != std::string::npos; });
    reader.resume();
    ASSERT_TRUE(written);
    ASSERT_TRUE(heldUp) << "waited for A to list " << held << "; it lists:\n"
                        << describe(system.ctl({"list"})) << writerHost->describe();
  }

  // The writer's line for the link to the stopped reader.
  std::string linkText()
  {
    for (const std::string& text : system.connectionsOf("A", "TimedLong_out"))
    {
      if (text.find(m_readerName) != std::string::npos)
        return text;
    }
    return "no link listed";
  }

  // The samples the writer's link dropped unsent.
  unsigned long droppedByWriter()
  {
    std::smatch dropped;
    const std::string text = linkText();
    return std::regex_search(text, dropped, std::regex("\\(([0-9]+) dropped\\)"))
               ? std::stoul(dropped[1])
               : 0;
  }

  // Taken in the order written, the newest last; and the writer, whose
  // writes were not lost, counts none as failed.
  void expectInOrderNewestLast(const std::vector<long>& taken)
  {
    std::string text;
    for (long value : taken)
      text += " " + std::to_string(value);
    std::cout << "taken:" << text << std::endl;
    for (size_t k = 1; k < taken.size(); ++k)
      EXPECT_LT(taken[k - 1], taken[k]) << "taken:" << text;
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.back(), kNewest) << "taken:" << text;
    EXPECT_FALSE(system.lists("A", "TimedLong_out", "failed")) << describe(system.ctl({"list"}));
  }

  RemoteSystem system;
  ChildProcess* writerHost = nullptr;

private:
  std::string m_readerName;
};

TEST_F(HeldUpWrites, ReachAStoppedInPortInTheOrderWritten)
{
  ChildProcess& readerHost = system.startHost("B", "Echo");
  ASSERT_TRUE(succeeded(system.ctl({"connect", "A.TimedLong_out", "B.TimedLong_in"})));
  // What B forwards shows what it took, in the order it took it.
  CollectingPort throughReader(RTC::dataTypeId<RTC::TimedLong>());
  RTCRemote::OutPortControl_var readerOut = system.outPort("B", "TimedLong_out");
  throughReader.connectFrom(readerOut);
  ASSERT_NO_FATAL_FAILURE(writeZero());
  ASSERT_EQ(throughReader.waitForValues<RTC::TimedLong>(1).size(), 1u)
      << "waited for 0 to pass through A and B\n"
      << writerHost->describe() << readerHost.describe();

  ASSERT_NO_FATAL_FAILURE(writeWhileStopped(readerHost, "B.TimedLong_in"));

  // Every value written, 0 included, either taken and forwarded by B,
  // dropped there as late or dropped by the writer's link.
  std::vector<long> taken;
  unsigned long late = 0;
  unsigned long unsent = 0;
  const bool settled = eventually([&] {
    taken.clear();
    for (const RTC::TimedLong& value : throughReader.waitForValues<RTC::TimedLong>(0))
      taken.push_back(value.data);
    late = system.droppedAt("B", "TimedLong_in");
    unsent = droppedByWriter();
    return taken.size() + late + unsent == static_cast<size_t>(kNewest) + 1;
  });
  ASSERT_TRUE(settled) << "waited for B to take or drop all of 0 to " << kNewest << "; it took "
                       << taken.size() << ", dropped " << late << ", and A's link dropped "
                       << unsent << "\n"
                       << readerHost.describe() << writerHost->describe();
  expectInOrderNewestLast(taken);
}

TEST_F(HeldUpWrites, ReachAStoppedPrintInTheOrderWritten)
{
  std::unique_ptr<ChildProcess> printer = system.startCtl({"print", "A.TimedLong_out"});
  ASSERT_TRUE(system.waitForConnection("A", "TimedLong_out", "rtc-ctl.print"))
      << printer->describe();
  ASSERT_NO_FATAL_FAILURE(writeZero());
  ASSERT_TRUE(eventually([&] { return occurrences(printer->output(), "\n") >= 1; }))
      << "waited for print to print 0\n"
      << printer->describe();

  ASSERT_NO_FATAL_FAILURE(writeWhileStopped(*printer, "rtc-ctl.print"));

  const std::regex line("\\] (-?[0-9]+)\n");
  std::vector<long> printed;
  const auto readPrinted = [&] {
    printed.clear();
    const std::string output = printer->output();
    for (auto match = std::sregex_iterator(output.begin(), output.end(), line);
         match != std::sregex_iterator(); ++match)
      printed.push_back(std::stol((*match)[1]));
  };
  const bool newestPrinted = eventually([&] {
    readPrinted();
    return std::find(printed.begin(), printed.end(), kNewest) != printed.end();
  });
  printer->interrupt();
  EXPECT_EQ(0, printer->wait(kPatience)) << printer->describe();
  ASSERT_TRUE(newestPrinted) << "waited for print to print " << kNewest << "\n"
                             << printer->describe();
  readPrinted();
  expectInOrderNewestLast(printed);
}
}  // namespace
