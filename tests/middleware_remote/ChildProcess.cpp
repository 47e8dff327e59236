/*
 * Runs a program in a forked child whose standard output and error go to files, then keeps track
 * of it until it is reaped. The constructor builds the argument list and file paths before the
 * fork. The child asks to be killed when its parent dies, sets up its process group and
 * redirection, then execs. Each method that sends a signal first tries a non-blocking reap, and a
 * reaped child leaves m_pid at -1 with m_status and m_signal saying how it ended. stop and the
 * destructor send SIGTERM, then wait a bounded time that falls back to SIGKILL.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace remote_test
{
namespace
{
std::string readFile(const std::string& path)
{
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}
}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::string& logBase,
                           const std::optional<OutputRedirect>& redirect,
                           const std::vector<std::string>& wrapper)
    : m_program(program), m_logBase(logBase), m_signalsGroup(!wrapper.empty())
{
  // Everything the child needs is made before the fork: the test process
  // runs the broker's threads, so the child may only call exec-safe functions.
  std::vector<std::string> texts = wrapper;
  texts.push_back(program);
  texts.insert(texts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& text : texts)
  {
    // The command line joins the words with single spaces; it is used only by describe.
    m_commandLine += (m_commandLine.empty() ? "" : " ") + text;
    // argv points into the buffers of texts, so texts must stay unchanged until execvp has run.
    argv.push_back(&text[0]);
  }
  argv.push_back(nullptr);
  const std::string outPath = redirect ? redirect->path : logBase + ".out";
  const std::string errPath = logBase + ".err";
  // Taken before the fork, so the child can tell whether the process that started it is still its
  // parent.
  const pid_t parent = getpid();

  m_pid = fork();
  if (m_pid < 0)
    throw std::runtime_error("cannot start " + program);
  if (m_pid == 0)
  {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before PR_SET_PDEATHSIG took effect, the child has already been
    // reparented and getppid differs; it exits rather than run on without a parent.
    if (getppid() != parent)
      _exit(127);
    if (m_signalsGroup)
      setpgid(0, 0);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Exit status 127 marks a failed redirection or exec; wait and describe report it as an
    // ordinary exit code.
    if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0)
      _exit(127);
    if (redirect)
      signal(SIGPIPE, redirect->sigpipeIgnored ? SIG_IGN : SIG_DFL);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // Here too, so that the group is there before the first signal, whichever
  // process gets to it first.
  if (m_signalsGroup)
    setpgid(m_pid, m_pid);
}

ChildProcess::~ChildProcess()
{
  stop();
}

bool ChildProcess::reap(bool block)
{
  if (m_pid < 0)
    return true;
  int status = 0;
  const pid_t done = waitpid(m_pid, &status, block ? 0 : WNOHANG);
  if (done != m_pid)
    return false;
  // An exit by a signal gives m_status -1 and the signal's number; a normal exit gives the code
  // and m_signal 0.
  m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  m_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  // -1 marks the process as reaped, so later reap calls return true at once and pid() reports -1.
  m_pid = -1;
  return true;
}

bool ChildProcess::running()
{
  return !reap(false);
}

int ChildProcess::wait(std::chrono::milliseconds limit)
{
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Polls every 5 ms; once the deadline passes it kills the process and returns -1, even if the
  // process would have exited soon after.
  while (!reap(false))
  {
    if (std::chrono::steady_clock::now() >= deadline)
    {
      kill();
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return m_status;
}

void ChildProcess::sendSignal(int signal)
{
  // Reaping first keeps a signal from going to a pid that was already collected and may have been
  // reused; a negative pid addresses the whole process group.
  if (!reap(false))
    ::kill(m_signalsGroup ? -m_pid : m_pid, signal);
}

void ChildProcess::requestStop()
{
  sendSignal(SIGTERM);
}

void ChildProcess::interrupt()
{
  sendSignal(SIGINT);
}

void ChildProcess::stop(std::chrono::milliseconds grace)
{
  requestStop();
  // If the process has not ended within grace, wait sends SIGKILL.
  wait(grace);
}

void ChildProcess::kill()
{
  if (reap(false))
    return;
  sendSignal(SIGKILL);
  // The blocking reap after SIGKILL collects the status, so m_pid is -1 on return.
  reap(true);
}

void ChildProcess::suspend()
{
  sendSignal(SIGSTOP);
}

void ChildProcess::resume()
{
  sendSignal(SIGCONT);
}

std::string ChildProcess::output() const
{
  return readFile(m_logBase + ".out");
}

std::string ChildProcess::errors() const
{
  return readFile(m_logBase + ".err");
}

std::string ChildProcess::describe()
{
  // Enough of a chatty component's console to see how far it got.
  const size_t kOutputTail = 4000;
  const std::string out = output();
  // Output longer than 4000 bytes is cut down to its last 4000 bytes.
  const bool cut = out.size() > kOutputTail;
  std::ostringstream text;
  text << m_commandLine << "\n  "
       << (running()      ? "still running"
           : m_status < 0 ? "ended by a signal"
                          : "exited with " + std::to_string(m_status))
       << "\n  its standard error:\n"
       << errors() << "\n  " << (cut ? "the end of its" : "its") << " standard output:\n"
       << (cut ? out.substr(out.size() - kOutputTail) : out) << "\n";
  return text.str();
}
}  // namespace remote_test
