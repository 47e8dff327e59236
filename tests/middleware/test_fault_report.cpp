// Fault notices on a clock the test moves: each line names its source, the
// first fault of a kind is told at once and later ones are counted and told
// at most once an interval.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include "rtm/FaultReport.h"

namespace
{
using namespace std::chrono_literals;

class FaultReportTest : public testing::Test
{
protected:
  // What was told since the last call.
  std::string told()
  {
    const std::string text = m_out.str();
    m_out.str("");
    return text;
  }

  std::chrono::steady_clock::time_point now{};
  RTC::FaultReport report{"Relay0", [this] { return now; }, m_out};

private:
  std::ostringstream m_out;
};

TEST(ReportFault, WritesOneWholeLineNamingTheSource)
{
  std::ostringstream out;
  RTC::reportFault("rtm", "cannot create component X", out);
  EXPECT_EQ(out.str(), "rtm: cannot create component X\n");
}

TEST_F(FaultReportTest, ARepeatedFaultIsToldOnceThenCountedOnceAnInterval)
{
  struct Step
  {
    std::chrono::milliseconds after;
    const char* what;
    std::string expected;
  };
  const Step steps[] = {
      {0ms, "bad frame 1", "Relay0: bad frame 1\n"},
      {1000ms, "bad frame 2", ""},
      {3999ms, "bad frame 3", ""},  // 4999 ms after the first line
      {1ms, "bad frame 4", "Relay0: 3 more in the last 5 s, the newest: bad frame 4\n"},
      {4s, "bad frame 5", ""},
      {56s, "bad frame 6", "Relay0: 2 more in the last 60 s, the newest: bad frame 6\n"},
  };
  for (const Step& step : steps)
  {
    now += step.after;
    report.fault("frame", step.what);
    EXPECT_EQ(told(), step.expected) << step.what;
  }
}

TEST_F(FaultReportTest, EachKindIsToldAndCountedOnItsOwn)
{
  report.fault("frame", "bad frame");
  now += 1s;
  report.fault("scan", "short scan");
  report.fault("frame", "bad frame");
  EXPECT_EQ(told(), "Relay0: bad frame\nRelay0: short scan\n");

  now += 4s;
  report.fault("scan", "short scan");
  report.fault("frame", "bad frame");
  EXPECT_EQ(told(), "Relay0: 2 more in the last 5 s, the newest: bad frame\n");
}

TEST_F(FaultReportTest, AClearedFaultIsToldAtOnceWhenItComesBack)
{
  report.fault("frame", "bad frame");
  report.cleared("frame");
  report.fault("frame", "bad frame again");
  EXPECT_EQ(told(), "Relay0: bad frame\nRelay0: bad frame again\n");
}

TEST_F(FaultReportTest, ARenamedReportNamesTheNewSource)
{
  report.rename("Relay1");
  report.fault("frame", "bad frame");
  EXPECT_EQ(told(), "Relay1: bad frame\n");
}
}  // namespace
