// The people-finding system of config/people-finder.conf, started by a test
// as processes around a naming service of its own, either in one manager or
// spread over several as scripts/run-distributed spreads it. Everything
// started is stopped when the object goes, also when the test fails.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RemoteSystem.h"
#include "ScratchDir.h"

namespace system_test
{
// Every component instance of the system.
extern const std::vector<std::string> kComponents;

class PeopleFinderSystem
{
public:
  PeopleFinderSystem();
  ~PeopleFinderSystem();
  PeopleFinderSystem(const PeopleFinderSystem&) = delete;
  PeopleFinderSystem& operator=(const PeopleFinderSystem&) = delete;

  // rtc-host -f config/people-finder.conf with the further "key:value"
  // settings; returns once every component is Active.
  remote_test::ChildProcess& startInOneProcess(const std::vector<std::string>& settings = {});

  struct Distributed
  {
    remote_test::ChildProcess& scanCluster;
    remote_test::ChildProcess& torsoFinder;
    // HueMask and PresenceFusion.
    remote_test::ChildProcess& fusionHost;
    // CameraPlayer, RangePlayer and FaceDetector.
    remote_test::ChildProcess& peerHost;
  };
  // ScanClusterComp, TorsoFinderComp and two rtc-hosts, connected and
  // activated with rtc-ctl from the configuration's own in-process wiring
  // and activation lists; returns once every component is Active.
  Distributed startDistributed();

  remote_test::RemoteSystem& remote() { return m_remote; }

  // `rtc-ctl list`, its output.
  std::string list();
  // True when list shows the instance in state.
  bool listsState(const std::string& instance, const std::string& state);

  // `rtc-ctl print PATH COUNT`: the first count lines the out-port PATH
  // ("Instance.port") writes, once all have come within limit; fails the
  // test (and gives what came) otherwise.
  std::vector<std::string> print(const std::string& path, int count,
                                 std::chrono::seconds limit = std::chrono::seconds(60));

private:
  remote_test::ChildProcess& start(const std::string& program,
                                   const std::vector<std::string>& args);
  bool allActive();
  // For failure messages: what `rtc-ctl list` answers now, all of it.
  std::string listing();
  // What a wait for every component to be Active gave up on.
  std::string notAllActive();
  static std::string describe(const Distributed& processes);

  remote_test::RemoteSystem m_remote;
  middleware_test::ScratchDir m_logs;
  std::vector<std::unique_ptr<remote_test::ChildProcess>> m_processes;
};

// The value of a "key: value" line of the configuration file at path.
std::string configurationValue(const std::string& path, const std::string& key);

// True when listed, an output of `rtc-ctl list`, shows the instance in
// state ("Active", "Inactive", "Error").
bool listsState(const std::string& listed, const std::string& instance, const std::string& state);

// A process as /proc shows it.
struct ProcessEntry
{
  pid_t pid;
  // The program's name ("rtc-host").
  std::string name;
  // 'R', 'S', 'T' when stopped, 'Z' once ended but not yet reaped, ...
  char state;
  pid_t parent;
};
// None once the process has gone.
std::optional<ProcessEntry> processEntry(pid_t pid);
// The children of parent that have not ended.
std::vector<ProcessEntry> childProcesses(pid_t parent);
// The id of the running child of parent (this process unless given) whose
// program is named name ("rtc-host"), for a look at its /proc entry; -1 when
// there is none.
pid_t childProcessId(const std::string& name, pid_t parent = getpid());
}  // namespace system_test
