// rtc-ctl print watching a writer whose process is stopped, as a debugger or
// Ctrl-Z stops it: print keeps the writer and prints what it writes once it
// goes on, and answers Ctrl-C or SIGTERM at once all the same, also when the
// writer stopped half way through sending a sample.
#include <gtest/gtest.h>

#include <iostream>
#include <regex>

#include "HalfSentImage.h"
#include "RemoteSystem.h"

namespace
{
using namespace remote_test;

using middleware_test::kPatience;

// Far below the 30 s a call to the stopped writer may take: an interrupt
// that waited for such a call does not end print in time.
const auto kInterruptPatience = std::chrono::seconds(10);

struct Interrupt
{
  const char* name;
  void (ChildProcess::*send)();
};
const Interrupt kSigint{"SIGINT", &ChildProcess::interrupt};
const Interrupt kSigterm{"SIGTERM", &ChildProcess::requestStop};

class StoppedWriter : public ::testing::Test
{
protected:
  // A process a test stopped would sit out the grace of SIGTERM when the
  // system is taken down.
  void TearDown() override
  {
    if (printer)
      printer->resume();
    if (writer != nullptr)
      writer->resume();
  }

  // A writer of its cycle number, 5 times a second.
  void startTicker() { writer = &system.startHost("T", "Ticker", {"exec_cxt.periodic.rate:5"}); }

  // Starts print on the ticker's port; returns once it has printed two
  // samples.
  void startPrinting()
  {
    printer = system.startCtl({"print", "T.count"});
    ASSERT_TRUE(eventually([&] { return occurrences(printer->output(), "\n") >= 2; }))
        << "waited for print to print two samples\n"
        << printer->describe() << writer->describe();
  }

  // Stops the writer's process for stopped; true when print still runs then.
  bool printOutlastsAStop(std::chrono::milliseconds stopped)
  {
    writer->suspend();
    return !eventually([&] { return !printer->running(); }, stopped);
  }

  // The cycle number of the last sample print printed; 0 before the first.
  long lastPrinted()
  {
    const std::string output = printer->output();
    std::smatch last;
    return std::regex_search(output, last, std::regex("\\] ([0-9]+)\n$")) ? std::stol(last[1]) : 0;
  }

  // Sends print the signal and expects it to end with status 0 in time;
  // tells on the test's output how long it took.
  void expectEndOn(const Interrupt& signal, const std::string& when)
  {
    const auto sent = std::chrono::steady_clock::now();
    ((*printer).*signal.send)();
    const int status = printer->wait(kInterruptPatience);
    std::cout << "print ended "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count()
              << " s after " << signal.name << " " << when << std::endl;
    EXPECT_EQ(0, status) << "waited " << kInterruptPatience.count() << " s for print to end on "
                         << signal.name << "\n"
                         << printer->describe();
  }

  RemoteSystem system;
  ChildProcess* writer = nullptr;
  std::unique_ptr<ChildProcess> printer;
};

TEST_F(StoppedWriter, PrintEndsAtOnceOnAnInterrupt)
{
  startTicker();
  for (const Interrupt& row : {kSigint, kSigterm})
  {
    SCOPED_TRACE(row.name);
    startPrinting();
    // Stopped for longer than print waits between its questions to the
    // writer, so that one is under way.
    ASSERT_TRUE(printOutlastsAStop(std::chrono::seconds(2))) << printer->describe();

    expectEndOn(row, "with its writer stopped");
    EXPECT_EQ("", printer->errors());

    // Once the writer goes on, nothing of print is left behind.
    writer->resume();
    EXPECT_TRUE(eventually([&] { return !system.lists("T", "count", "rtc-ctl.print"); }))
        << "waited for the writer to let go of the link to the ended print\n"
        << writer->describe();
  }
}

TEST_F(StoppedWriter, PrintKeepsTheWriterAndPrintsWhatItWritesOnceItGoesOn)
{
  startTicker();
  startPrinting();
  // Well beyond the time after which a writer that is gone is given up.
  ASSERT_TRUE(printOutlastsAStop(std::chrono::seconds(8))) << printer->describe();
  EXPECT_EQ("", printer->errors());

  const long beforeTheStop = lastPrinted();
  writer->resume();
  EXPECT_TRUE(eventually([&] { return lastPrinted() > beforeTheStop; }))
      << "waited for print to print a sample after " << beforeTheStop << "\n"
      << printer->describe() << writer->describe();

  printer->interrupt();
  EXPECT_EQ(0, printer->wait(kPatience)) << printer->describe();
  EXPECT_EQ("", printer->errors());
}

// print has read all of a sample that arrived, and waits for the rest from a
// writer that is stopped.
TEST_F(StoppedWriter, PrintEndsAtOnceOnAnInterruptWhileASampleIsHalfSent)
{
  // The writer waits as long as it takes for its sample to go out.
  writer = &system.startHost("E", "Echo", {"corba.call_timeout_ms:600000"});
  printer = system.startCtl({"print", "E.CameraImage_out"});
  ASSERT_TRUE(system.waitForConnection("E", "CameraImage_out", "rtc-ctl.print"))
      << printer->describe();

  const bool halfSent = sendHalfAnImage(system, "E.CameraImage_in", *writer, *printer);
  ASSERT_FALSE(HasFailure());
  if (!halfSent)
    GTEST_SKIP() << "this machine's socket buffers took the whole sample at once";

  expectEndOn(kSigint, "with a sample half sent");
}
}  // namespace
