// rtc-ctl print watching a writer whose process is stopped, as a debugger or
// Ctrl-Z stops it: print keeps the writer and prints what it writes once it
// goes on, and answers Ctrl-C or SIGTERM at once all the same.
#include <gtest/gtest.h>

#include <iostream>
#include <regex>

#include "RemoteSystem.h"

namespace
{
using namespace remote_test;

using middleware_test::kPatience;

// Far below the 30 s a call to the stopped writer may take: an interrupt
// that waited for such a call does not end print in time.
const auto kInterruptPatience = std::chrono::seconds(10);

class StoppedWriter : public ::testing::Test
{
protected:
  void SetUp() override { writer = &system.startHost("T", "Ticker", {"exec_cxt.periodic.rate:5"}); }

  // Starts print on the writer's port; returns once it has printed two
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

  RemoteSystem system;
  ChildProcess* writer = nullptr;
  std::unique_ptr<ChildProcess> printer;
};

struct Interrupt
{
  const char* name;
  void (ChildProcess::*send)();
};

TEST_F(StoppedWriter, PrintEndsAtOnceOnAnInterrupt)
{
  const Interrupt table[] = {
      {"SIGINT", &ChildProcess::interrupt},
      {"SIGTERM", &ChildProcess::requestStop},
  };
  for (const Interrupt& row : table)
  {
    SCOPED_TRACE(row.name);
    startPrinting();
    // Stopped for longer than print waits between its questions to the
    // writer, so that one is under way.
    ASSERT_TRUE(printOutlastsAStop(std::chrono::seconds(2))) << printer->describe();

    const auto sent = std::chrono::steady_clock::now();
    ((*printer).*row.send)();
    const int status = printer->wait(kInterruptPatience);
    std::cout << "print ended "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count()
              << " s after " << row.name << " with its writer stopped" << std::endl;
    EXPECT_EQ(0, status) << "waited " << kInterruptPatience.count() << " s for print to end on "
                         << row.name << "\n"
                         << printer->describe();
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
}  // namespace
