// Writers with the same host name and process id, as programs in containers
// have (each the first process, PID 1, of a PID namespace of its own) and
// programs started again after a reboot: the reader tells their links apart.
// A writer started again is not taken for the one before it, whose newest
// sample would make its samples late, and of two at once neither makes the
// other's samples late.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <fstream>
#include <iostream>
#include <optional>

#include "CollectingPort.h"
#include "RemoteSystem.h"

namespace
{
using namespace remote_test;

const int kRate = 20;  // Hz
// Two seconds of a writer's samples.
const size_t kSamples = 2 * kRate;
// Runs a manager as PID 1 of a PID namespace of its own.
const std::vector<std::string> kOwnPidNamespace{"unshare", "--pid", "--fork",
                                                "--kill-child=SIGTERM"};

// The process id that the program run by wrapper has in its namespace.
std::string pidInItsNamespace(const ChildProcess& wrapper)
{
  const std::string wrapperPid = std::to_string(wrapper.pid());
  std::ifstream children("/proc/" + wrapperPid + "/task/" + wrapperPid + "/children");
  std::string child;
  children >> child;
  // "NSpid:" and the id in each namespace, the innermost last.
  std::ifstream status("/proc/" + child + "/status");
  for (std::string line; std::getline(status, line);)
  {
    if (line.rfind("NSpid:", 0) == 0)
      return line.substr(line.find_last_of(" \t") + 1);
  }
  return "unknown (no process " + child + ")";
}

// A Ticker's values, taken in full, each one more than the one before; the
// values of two are told apart by which count they continue.
struct TwoCounts
{
  size_t first = 0;
  size_t second = 0;
  size_t neither = 0;  // missing values show here
};

// Follows the first writer's count from values[from], the second's from the
// first value after it that does not continue the first's. (A value that
// continues both counts ends both the same, so which takes it does not matter.)
TwoCounts followTwoCounts(const std::vector<RTC::TimedLong>& values, size_t from)
{
  TwoCounts counts;
  long lastOfFirst = values.at(from).data;
  std::optional<long> lastOfSecond;
  for (size_t k = from + 1; k < values.size(); ++k)
  {
    const long value = values[k].data;
    if (value == lastOfFirst + 1)
    {
      ++counts.first;
      lastOfFirst = value;
    }
    else if (!lastOfSecond || value == *lastOfSecond + 1)
    {
      ++counts.second;
      lastOfSecond = value;
    }
    else
    {
      ++counts.neither;
    }
  }
  return counts;
}

bool stampedSince(const RTC::TimedLong& value, const timeval& since)
{
  return value.tm.sec > since.tv_sec ||
         (value.tm.sec == since.tv_sec && value.tm.nsec / 1000 >= since.tv_usec);
}

// R, an Echo, reads the writers' counts on TimedLong_in; what it forwards
// shows what it took.
class SameHostAndPid : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const ToolResult probe =
        runToEnd("unshare", {"--pid", "--fork", "true"}, scratch.path() + "/unshare");
    if (probe.exitCode != 0)
      GTEST_SKIP() << "no PID namespace for the writers: " << describe(probe);
    reader = &system.startHost("R", "Echo");
    RTCRemote::OutPortControl_var readerOut = system.outPort("R", "TimedLong_out");
    forwarded.connectFrom(readerOut);
  }

  // Starts a Ticker named instance as PID 1 of a namespace of its own and
  // links its count to R.
  void startWriter(const std::string& instance)
  {
    ChildProcess& writer =
        system.startHost(instance, "Ticker", {"exec_cxt.periodic.rate:" + std::to_string(kRate)},
                         "rtc-host", {}, kOwnPidNamespace);
    ASSERT_EQ("1", pidInItsNamespace(writer)) << writer.describe();
    ASSERT_TRUE(succeeded(system.ctl({"connect", instance + ".count", "R.TimedLong_in"})));
  }

  std::vector<RTC::TimedLong> forwardedValues()
  {
    return forwarded.waitForValues<RTC::TimedLong>(0);
  }

  // Waits until R has forwarded kSamples values; false when it did not.
  ::testing::AssertionResult waitForTwoSecondsOfSamples()
  {
    if (eventually([&] { return forwardedValues().size() >= kSamples; }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "waited for R to forward " << kSamples << " values; it forwarded "
           << forwardedValues().size() << "\n"
           << describe(system.ctl({"list"})) << reader->describe();
  }

  unsigned long droppedByReader() { return system.droppedAt("R", "TimedLong_in"); }

  middleware_test::ScratchDir scratch;
  RemoteSystem system;
  CollectingPort forwarded{RTC::dataTypeId<RTC::TimedLong>()};
  ChildProcess* reader = nullptr;
};

TEST_F(SameHostAndPid, AWriterStartedAgainIsNotTakenForTheOneBefore)
{
  ASSERT_NO_FATAL_FAILURE(startWriter("W"));
  ASSERT_TRUE(waitForTwoSecondsOfSamples());
  ChildProcess& before = system.host("W");
  before.requestStop();
  ASSERT_EQ(0, before.wait(kStartUpPatience)) << before.describe();

  timeval restartedAt{};
  gettimeofday(&restartedAt, nullptr);
  ASSERT_NO_FATAL_FAILURE(startWriter("W"));
  std::vector<long> fromRestarted;
  const bool arrived = eventually([&] {
    fromRestarted.clear();
    for (const RTC::TimedLong& value : forwardedValues())
    {
      if (stampedSince(value, restartedAt))
        fromRestarted.push_back(value.data);
    }
    return fromRestarted.size() >= kSamples;
  });
  const unsigned long dropped = droppedByReader();
  std::cout << "R forwarded " << fromRestarted.size() << " values of the restarted writer and "
            << "dropped " << dropped << std::endl;
  ASSERT_TRUE(arrived) << "waited for R to forward " << kSamples
                       << " values of the restarted writer; it forwarded " << fromRestarted.size()
                       << " and dropped " << dropped << "\n"
                       << describe(system.ctl({"list"})) << reader->describe()
                       << system.host("W").describe();
  EXPECT_EQ(0u, dropped) << "samples of the restarted writer taken as late";
  for (size_t k = 1; k < fromRestarted.size(); ++k)
    ASSERT_EQ(fromRestarted[k - 1] + 1, fromRestarted[k]) << "value " << k;
}

TEST_F(SameHostAndPid, TwoWritersAtOnceAreBothTakenInFull)
{
  ASSERT_NO_FATAL_FAILURE(startWriter("W1"));
  ASSERT_TRUE(waitForTwoSecondsOfSamples());
  // Everything so far is W1's.
  const size_t lastOfW1Alone = forwardedValues().size() - 1;
  ASSERT_NO_FATAL_FAILURE(startWriter("W2"));

  TwoCounts counts;
  const bool both = eventually([&] {
    counts = followTwoCounts(forwardedValues(), lastOfW1Alone);
    return counts.first >= kSamples && counts.second >= kSamples;
  });
  const unsigned long dropped = droppedByReader();
  std::cout << "since W2 was linked R forwarded " << counts.first << " values of one writer, "
            << counts.second << " of the other and " << counts.neither
            << " continuing neither, and dropped " << dropped << std::endl;
  ASSERT_TRUE(both) << "waited for R to forward " << kSamples << " values of each writer; it "
                    << "forwarded " << counts.first << " and " << counts.second << " and dropped "
                    << dropped << "\n"
                    << describe(system.ctl({"list"})) << reader->describe()
                    << system.host("W2").describe();
  EXPECT_EQ(0u, counts.neither);
  EXPECT_EQ(0u, dropped) << "samples taken as late";
}
}  // namespace
