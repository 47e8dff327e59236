// scripts/run-distributed, however its run ends, leaves none of the processes
// it started running and removes their log folder; one of them that ends
// unasked is named on standard error and fails the run.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "PeopleFinderSystem.h"

namespace
{
using namespace system_test;
using remote_test::ChildProcess;

// How long the script may take to build (nothing, normally) and start the
// system on a busy machine.
const auto kStartPatience = std::chrono::seconds(180);
// A stop of the script, with whatever it stops, takes no longer.
const auto kStopLimit = std::chrono::seconds(10);

bool runs(const ProcessEntry& process)
{
  const std::optional<ProcessEntry> now = processEntry(process.pid);
  return now && now->name == process.name && now->state != 'Z';
}

TEST(RunDistributedScript, EndsEverythingItStartedWhenStoppedOrWhenOneOfItsProcessesDies)
{
  const struct
  {
    // What is done to which of the script's processes.
    std::string program;
    int signal;
    // Then SIGTERM to the script, or nothing: it ends by itself.
    bool stopScript;
    int exitCode;
    // On standard error; empty: no process is reported.
    std::string reported;
  } cases[] = {
      {"TorsoFinderComp", SIGSTOP, true, 143, ""},
      {"ScanClusterComp", SIGKILL, false, 1,
       "scripts/run-distributed: ScanClusterComp ended early with status 137 (SIGKILL); "
       "stopping the rest\n"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.program + " sent signal " + std::to_string(c.signal));
    middleware_test::ScratchDir scratch;
    remote_test::PortReservation port;
    ChildProcess script("env",
                        {"NAMING_PORT=" + std::to_string(port.port()),
                         PROJECT_SOURCE_DIR "/scripts/run-distributed"},
                        scratch.path() + "/script");
    // Its last process, which prints the system's output, comes after the line.
    const std::string running = "Running across processes";
    ASSERT_TRUE(middleware_test::eventually(
        [&] {
          return script.output().find(running) != std::string::npos &&
                 childProcessId("tail", script.pid()) != -1;
        },
        kStartPatience))
        << "waited for \"" << running
        << "\" on its standard output, then for its tail: " << script.describe();
    const std::vector<ProcessEntry> started = childProcesses(script.pid());
    const pid_t target = childProcessId(c.program, script.pid());
    ASSERT_NE(-1, target) << "no " << c.program << " among its children: " << script.describe();
    const std::filesystem::path logs =
        std::filesystem::read_symlink("/proc/" + std::to_string(target) + "/fd/1").parent_path();

    kill(target, c.signal);
    if (c.stopScript)
    {
      const auto stopped = [&] {
        const std::optional<ProcessEntry> entry = processEntry(target);
        return entry && entry->state == 'T';
      };
      ASSERT_TRUE(middleware_test::eventually(stopped))
          << "waited for " << c.program << " to be stopped: " << script.describe();
      script.requestStop();
    }
    const int exitCode = script.wait(kStopLimit);

    EXPECT_EQ(c.exitCode, exitCode) << script.describe();
    for (const ProcessEntry& process : started)
    {
      EXPECT_FALSE(runs(process)) << process.name << " is left running: " << script.describe();
      if (runs(process))
        kill(process.pid, SIGKILL);
    }
    EXPECT_FALSE(std::filesystem::exists(logs)) << logs << " is left: " << script.describe();
    std::error_code ignored;
    std::filesystem::remove_all(logs, ignored);
    if (c.reported.empty())
      EXPECT_EQ(std::string::npos, script.errors().find("ended early")) << script.describe();
    else
      EXPECT_NE(std::string::npos, script.errors().find(c.reported)) << script.describe();
  }
}
}  // namespace
