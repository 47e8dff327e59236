// rtc-host as its users run it: it hosts the modules named on its command
// line until it is told to stop, and says why when it cannot.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Eventually.h"
#include "ScratchDir.h"

extern char** environ;

namespace
{
using middleware_test::eventually;
using middleware_test::ScratchDir;

// One rtc-host process, its output and errors kept in files of dir.
class HostProcess
{
public:
  HostProcess(const std::vector<std::string>& arguments, const ScratchDir& dir)
      : m_out(dir.path() + "/out"), m_err(dir.path() + "/err")
  {
    std::vector<std::string> command{BIN_DIR "/rtc-host"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : command)
      argv.push_back(&word[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
      m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~HostProcess()
  {
    if (m_pid > 0 && !m_ended)
    {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  // Up and serving: its manager has taken over the signal.
  bool handles(int signal) const
  {
    std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
    for (std::string line; std::getline(status, line);)
    {
      if (line.compare(0, 7, "SigCgt:") == 0)
        return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
  }
  bool ended()
  {
    if (!m_ended && m_pid > 0)
      m_ended = waitpid(m_pid, &m_status, WNOHANG) == m_pid;
    return m_ended;
  }
  void send(int signal) { kill(m_pid, signal); }

  // "exit N" or "signal N" once it ended; "running" when it has not in the patience of eventually().
  std::string outcome()
  {
    if (m_pid <= 0)
      return "not started";
    if (!eventually([this] { return ended(); }))
      return "running";
    return WIFEXITED(m_status) ? "exit " + std::to_string(WEXITSTATUS(m_status))
                               : "signal " + std::to_string(WTERMSIG(m_status));
  }
  std::string output() const { return contents(m_out); }
  std::string errors() const { return contents(m_err); }

private:
  static std::string contents(const std::string& file)
  {
    std::ostringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
  }

  const std::string m_out;
  const std::string m_err;
  pid_t m_pid = -1;
  bool m_ended = false;
  int m_status = 0;
};

TEST(RtcHost, HostsRelayByNameUntilToldToStop)
{
  for (int signal : {SIGTERM, SIGINT})
  {
    ScratchDir dir;
    // Found beside rtc-host, without a search path.
    HostProcess host({"-o", "Relay.conf.default.announce:1", "Relay"}, dir);
    ASSERT_TRUE(eventually([&] { return host.handles(signal) || host.ended(); })) << host.errors();
    EXPECT_FALSE(host.ended()) << host.errors();
    host.send(signal);
    EXPECT_EQ(host.outcome(), "exit 0") << host.errors();
    EXPECT_EQ(host.output(), "Relay0 started\nRelay0 finalized\n") << host.errors();
  }
}

struct Refusal
{
  std::vector<std::string> arguments;
  const char* outcome;
  const char* message;
};

TEST(RtcHost, SaysWhyItCannotRun)
{
  const std::vector<Refusal> table{
      {{"NoSuchModule"}, "exit 1", "cannot load module NoSuchModule"},
      {{"NoInit"}, "exit 1", "module NoInit has no initialiser NoInitInit"},
      {{"Relay", "NoSuchModule"}, "exit 1", "cannot load module NoSuchModule"},
      // Two from the configuration, and the one for the module named.
      {{"-o", "manager.components.precreate:Relay?instance_name=a,Relay?instance_name=b", "Relay"},
       "exit 1",
       "Relay allows 2 instance(s)"},
      {{"-x", "1", "Relay"}, "exit 2", "unknown option -x"},
      {{"-f", "/nonexistent/host.conf", "Relay"}, "exit 2", "cannot read configuration file"},
      {{"-ORBnoSuchOption", "1", "Relay"}, "exit 2", "noSuchOption"},
  };
  for (const Refusal& row : table)
  {
    ScratchDir dir;
    HostProcess host(row.arguments, dir);
    EXPECT_EQ(host.outcome(), row.outcome) << row.message;
    EXPECT_NE(host.errors().find(row.message), std::string::npos) << host.errors();
  }
}
}  // namespace
