// A program run by a test as a process of its own, its output going to files.
// It dies with the test process, so that nothing outlives a crashed test.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace remote_test
{
// Standard output sent elsewhere than to the log, as a shell would send it
// for `trap '' PIPE; program >path` or for `program >path`.
struct OutputRedirect
{
  std::string path;  // a device such as /dev/full, or a named pipe
  bool sigpipeIgnored;
};

class ChildProcess
{
public:
  // Starts program (a path, or a name looked up on PATH) with args;
  // standard output and error go to logBase + ".out" and logBase + ".err",
  // or standard output as redirect says, when given: output() is then
  // empty. A wrapper (a program and its arguments, such as `unshare --pid
  // --fork`) runs program in turn; as wrappers seldom pass signals on, the
  // wrapper and what it runs then make a process group of their own, and
  // every signal goes to the whole group.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::string& logBase,
               const std::optional<OutputRedirect>& redirect = std::nullopt,
               const std::vector<std::string>& wrapper = {});
  // Stops the process if it still runs.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool running();
  // -1 once the process has ended.
  pid_t pid() const { return m_pid; }
  // Sends SIGTERM and returns at once.
  void requestStop();
  // Sends SIGINT, as Ctrl-C does, and returns at once.
  void interrupt();
  // SIGTERM, then SIGKILL if it has not ended within grace.
  void stop(std::chrono::milliseconds grace = std::chrono::milliseconds(3000));
  // SIGKILL: the process dies without any chance to clean up.
  void kill();
  // SIGSTOP and SIGCONT: the process hangs, as under a debugger or Ctrl-Z,
  // and goes on.
  void suspend();
  void resume();
  // The exit status once the process ended by itself within limit; -1 when
  // it had to be killed, or was killed by a signal.
  int wait(std::chrono::milliseconds limit);
  // The signal that ended the process; 0 while it runs or when it exited.
  int endingSignal() const { return m_signal; }

  std::string output() const;
  std::string errors() const;
  const std::string& program() const { return m_program; }
  // For a failure message: the command line, whether the process still
  // runs or how it ended, its standard error and the end of its output.
  std::string describe();

private:
  // True once the process has ended and been reaped.
  bool reap(bool block);
  // To the process while it runs.
  void sendSignal(int signal);

  std::string m_program;
  std::string m_commandLine;
  std::string m_logBase;
  pid_t m_pid = -1;
  // Signals go to the process group m_pid leads.
  bool m_signalsGroup = false;
  int m_status = -1;
  int m_signal = 0;
};

// Keeps a process stopped while it lives, and lets it go on when it goes,
// also when a test fails: a process left stopped would sit out the grace of
// SIGTERM when the test's system is taken down.
class Suspension
{
public:
  explicit Suspension(ChildProcess& process) : m_process(process) { m_process.suspend(); }
  ~Suspension() { m_process.resume(); }
  Suspension(const Suspension&) = delete;
  Suspension& operator=(const Suspension&) = delete;

private:
  ChildProcess& m_process;
};
}  // namespace remote_test
