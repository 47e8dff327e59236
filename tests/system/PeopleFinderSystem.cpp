/*
 * Starts the system's programs as child processes of this test, each writing its logs into a
 * scratch directory. Each ChildProcess is owned by m_processes, so the destructor reaches every
 * one. Both start paths poll `rtc-ctl list` through m_remote until every name in kComponents shows
 * Active, and otherwise throw with the listing and the processes' descriptions. The distributed
 * path also connects and activates the components itself, from lists read out of the configuration
 * file. Free helpers read a configuration value, match a state in a listing, and find child
 * processes through /proc.
 */
#include "PeopleFinderSystem.h"

#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include "coil/stringutil.h"

namespace system_test
{
using remote_test::ChildProcess;

// These are the instance names that `rtc-ctl list` must show; allActive() and the distributed
// start require each of them.
const std::vector<std::string> kComponents{"CameraPlayer0",  "RangePlayer0", "FaceDetector0",
                                           "ScanCluster0",   "TorsoFinder0", "HueMask0",
                                           "PresenceFusion0"};

namespace
{
const char* const kConfiguration = "config/people-finder.conf";

std::vector<std::string> lines(const std::string& text)
{
  std::vector<std::string> found;
  std::istringstream stream(text);
  std::string line;
  // A trailing newline adds no empty line: "a\nb\n" gives {"a", "b"}.
  while (std::getline(stream, line))
    found.push_back(line);
  return found;
}
}  // namespace

// Changes the working directory of the whole test process, which the relative kConfiguration path
// also relies on.
PeopleFinderSystem::PeopleFinderSystem()
{
  // The configuration names its data files from the repository's root.
  std::filesystem::current_path(PROJECT_SOURCE_DIR);
}

PeopleFinderSystem::~PeopleFinderSystem()
{
  // Stopped together, not one grace period after another; the naming
  // service (m_remote) goes after them.
  for (auto& process : m_processes)
    process->requestStop();
  // Destroys the processes only after every one has been asked to stop.
  m_processes.clear();
}

ChildProcess& PeopleFinderSystem::start(const std::string& program,
                                        const std::vector<std::string>& args)
{
  // The start's index and the program's file name keep logs apart: the third start, of BIN_DIR
  // "/rtc-host", logs under "<logs>/2-rtc-host", and a later rtc-host gets another index.
  const std::string logBase = m_logs.path() + "/" + std::to_string(m_processes.size()) + "-" +
                              std::filesystem::path(program).filename().string();
  // Held by pointer, so the references returned stay valid as the vector grows.
  m_processes.emplace_back(new ChildProcess(program, args, logBase));
  return *m_processes.back();
}

ChildProcess& PeopleFinderSystem::startInOneProcess(const std::vector<std::string>& settings)
{
  std::vector<std::string> args{"-f", kConfiguration, "-o",
                                "corba.nameservers:" + m_remote.nameServer()};
  for (const std::string& setting : settings)
  {
    args.push_back("-o");
    args.push_back(setting);
  }
  ChildProcess& host = start(BIN_DIR "/rtc-host", args);
  // Stops waiting early if the host exits. The running() check after the wait then tells an exit
  // apart from success.
  if (!remote_test::eventually([&] { return !host.running() || allActive(); },
                               remote_test::kStartUpPatience) ||
      !host.running())
    throw std::runtime_error("the system did not come up: " + notAllActive() + host.describe());
  return host;
}

PeopleFinderSystem::Distributed PeopleFinderSystem::startDistributed()
{
  // The system's configuration, less the in-process wiring and activation.
  const std::vector<std::string> settings{"-f", kConfiguration,
                                          "-o", "corba.nameservers:" + m_remote.nameServer(),
                                          "-o", "manager.modules.preload:",
                                          "-o", "manager.components.precreate:",
                                          "-o", "manager.components.preconnect:",
                                          "-o", "manager.components.preactivation:"};
  std::vector<std::string> fusionArgs = settings;
  fusionArgs.insert(fusionArgs.end(), {"HueMask", "PresenceFusion"});
  std::vector<std::string> peerArgs = settings;
  peerArgs.insert(peerArgs.end(), {"CameraPlayer", "RangePlayer", "FaceDetector"});
  Distributed processes{
      start(BIN_DIR "/ScanClusterComp", settings), start(BIN_DIR "/TorsoFinderComp", settings),
      start(BIN_DIR "/rtc-host", fusionArgs), start(BIN_DIR "/rtc-host", peerArgs)};

  // With preactivation cleared, each component is expected to register and stay Inactive until it
  // is activated below.
  const bool allListed = remote_test::eventually(
      [&] {
        const std::string listed = list();
        for (const std::string& instance : kComponents)
        {
          if (!system_test::listsState(listed, instance, "Inactive"))
            return false;
        }
        return true;
      },
      remote_test::kStartUpPatience);
  if (!allListed)
    throw std::runtime_error("not every component was registered: waited " +
                             std::to_string(remote_test::kStartUpPatience.count()) +
                             " s for every one to be listed Inactive\n" + listing() +
                             describe(processes));

  for (const std::string& link :
       coil::split(configurationValue(kConfiguration, "manager.components.preconnect"), ','))
  {
    // Each comma-separated link is split at '^' into its two ends: "A.out^B.in" gives connect
    // A.out B.in. A link without '^' makes at(1) throw std::out_of_range.
    const std::vector<std::string> ends = coil::split(link, '^');
    const remote_test::ToolResult connected = m_remote.ctl({"connect", ends.at(0), ends.at(1)});
    if (connected.exitCode != 0)
      throw std::runtime_error("cannot connect " + link + ": " + remote_test::describe(connected));
  }
  // Activates in the configuration's order, after every connection has been made.
  for (const std::string& instance :
       coil::split(configurationValue(kConfiguration, "manager.components.preactivation"), ','))
  {
    const remote_test::ToolResult activated = m_remote.ctl({"activate", instance});
    if (activated.exitCode != 0)
      throw std::runtime_error("cannot activate " + instance + ": " +
                               remote_test::describe(activated));
  }
  if (!remote_test::eventually([&] { return allActive(); }, remote_test::kStartUpPatience))
    throw std::runtime_error("not every component became Active: " + notAllActive() +
                             describe(processes));
  return processes;
}

std::string PeopleFinderSystem::list()
{
  return m_remote.ctl({"list"}).out;
}

std::string PeopleFinderSystem::listing()
{
  return remote_test::describe(m_remote.ctl({"list"}));
}

std::string PeopleFinderSystem::notAllActive()
{
  return "waited " + std::to_string(remote_test::kStartUpPatience.count()) +
         " s for every component to be listed Active\n" + listing();
}

std::string PeopleFinderSystem::describe(const Distributed& processes)
{
  return processes.scanCluster.describe() + processes.torsoFinder.describe() +
         processes.fusionHost.describe() + processes.peerHost.describe();
}

bool PeopleFinderSystem::listsState(const std::string& instance, const std::string& state)
{
  return system_test::listsState(list(), instance, state);
}

bool PeopleFinderSystem::allActive()
{
  const std::string listed = list();
  for (const std::string& instance : kComponents)
  {
    if (!system_test::listsState(listed, instance, "Active"))
      return false;
  }
  return true;
}

std::vector<std::string> PeopleFinderSystem::print(const std::string& path, int count,
                                                   std::chrono::seconds limit)
{
  std::unique_ptr<ChildProcess> printer = m_remote.startCtl({"print", path, std::to_string(count)});
  const int exitCode = printer->wait(limit);
  const std::vector<std::string> printed = lines(printer->output());
  // An EXPECT, not an ASSERT: a non-zero exit or a timeout fails the test, but the lines that came
  // are still returned to the caller.
  EXPECT_EQ(0, exitCode) << "print " << path << " " << count << " within " << limit.count()
                         << " s: " << printed.size() << " lines; " << printer->errors();
  return printed;
}

std::string configurationValue(const std::string& path, const std::string& key)
{
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line))
  {
    // Matches key followed directly by ':', so key "a.b" does not match a line "a.bc: 1". The
    // first such line wins, and its value is trimmed: "a.b: x, y " gives "x, y".
    if (line.compare(0, key.size() + 1, key + ":") == 0)
      return coil::trim(line.substr(key.size() + 1));
  }
  // A file that cannot be opened reads as having no lines, so it also ends up here.
  throw std::runtime_error(path + " has no " + key);
}

bool listsState(const std::string& listed, const std::string& instance, const std::string& state)
{
  // "host/instance  type  state"
  const std::regex line("(^|\n)[^/\n]+/" + instance + "  [A-Za-z]+  " + state + "\n");
  return std::regex_search(listed, line);
}

std::optional<ProcessEntry> processEntry(pid_t pid)
{
  // "pid (comm) state ppid ...", where comm is the program's name.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  // A process that has gone leaves no stat file to read.
  if (!std::getline(stat, line))
    return std::nullopt;
  // The last ')' is used because the program name itself may hold ')' or spaces. The fields after
  // ") " are the state and then the parent id.
  const size_t close = line.rfind(')');
  const size_t open = line.find('(');
  if (open == std::string::npos || close == std::string::npos)
    return std::nullopt;
  ProcessEntry entry{pid, line.substr(open + 1, close - open - 1), '?', -1};
  std::istringstream rest(line.substr(close + 2));
  rest >> entry.state >> entry.parent;
  return entry;
}

std::vector<ProcessEntry> childProcesses(pid_t parent)
{
  std::vector<ProcessEntry> children;
  for (const auto& dir : std::filesystem::directory_iterator("/proc"))
  {
    const std::string name = dir.path().filename().string();
    // Only directories with all-digit names are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    const std::optional<ProcessEntry> entry = processEntry(std::stoi(name));
    // Zombies are left out. A process that vanishes between the listing and the read yields no
    // entry and is skipped.
    if (entry && entry->parent == parent && entry->state != 'Z')
      children.push_back(*entry);
  }
  return children;
}

pid_t childProcessId(const std::string& name, pid_t parent)
{
  for (const ProcessEntry& child : childProcesses(parent))
  {
    // The first child with that name wins, in /proc's listing order.
    if (child.name == name)
      return child.pid;
  }
  return -1;
}
}  // namespace system_test
