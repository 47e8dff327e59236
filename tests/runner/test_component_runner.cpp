// The runner programs started as processes of their own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
// One runner process with its standard error captured.
class RunnerProcess
{
public:
  RunnerProcess(const std::string& program, std::vector<std::string> arguments)
  {
    const std::string path = std::string(BIN_DIR) + "/" + program;
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
      argv.push_back(&argument[0]);
    argv.push_back(nullptr);

    int errorPipe[2];
    if (pipe2(errorPipe, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe failed");
    m_pid = fork();
    if (m_pid == 0)
    {
      dup2(errorPipe[1], STDERR_FILENO);
      // An aborting runner is expected here; it should leave no core file.
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      execv(path.c_str(), argv.data());
      _exit(127);
    }
    close(errorPipe[1]);
    m_errors = errorPipe[0];
  }

  ~RunnerProcess()
  {
    if (m_pid > 0 && !m_exited)
    {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
    close(m_errors);
  }

  bool running()
  {
    int status = 0;
    if (!m_exited && waitpid(m_pid, &status, WNOHANG) == m_pid)
    {
      m_exited = true;
      m_status = status;
    }
    return !m_exited;
  }

  // True once the program serves its manager, which is when it has taken
  // over SIGTERM; false if it ended first or never got there.
  bool waitUntilServing()
  {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (running() && std::chrono::steady_clock::now() < deadline)
    {
      if (handlesSigterm())
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  void signal(int number) { kill(m_pid, number); }

  // Waits for the end of the process and gives its wait status.
  int exitStatus()
  {
    if (!m_exited)
    {
      waitpid(m_pid, &m_status, 0);
      m_exited = true;
    }
    return m_status;
  }

  // Everything the process wrote on standard error; waits for its end.
  std::string errors()
  {
    exitStatus();
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(m_errors, buffer, sizeof buffer)) > 0)
      text.append(buffer, static_cast<size_t>(got));
    return text;
  }

private:
  bool handlesSigterm() const
  {
    std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
    std::string line;
    while (std::getline(status, line))
    {
      if (line.compare(0, 7, "SigCgt:") == 0)
        return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    return false;
  }

  pid_t m_pid = -1;
  int m_errors = -1;
  bool m_exited = false;
  int m_status = 0;
};

TEST(ComponentRunner, ServesItsComponentUntilSigterm)
{
  RunnerProcess runner("ScanClusterComp", {"-o", "exec_cxt.periodic.rate:100", "-o",
                                           "manager.components.preactivation:ScanCluster0"});
  if (!runner.waitUntilServing())
  {
    runner.signal(SIGKILL);
    FAIL() << "waited 60 s for the runner to take over SIGTERM, which it does once it serves its "
              "manager; its standard error:\n"
           << runner.errors();
  }
  EXPECT_TRUE(runner.running());
  runner.signal(SIGTERM);
  const int status = runner.exitStatus();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The manager activated the component by its type's first instance name, so
  // it was created and is the one "ScanCluster" of the process.
  const std::string errors = runner.errors();
  EXPECT_EQ(errors.find("ScanCluster"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("Component create failed."), std::string::npos) << errors;
}

TEST(ComponentRunner, HandsItsOptionsToTheManager)
{
  RunnerProcess runner("ScanClusterComp", {"-z"});
  const int status = runner.exitStatus();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);
  const std::string errors = runner.errors();
  EXPECT_NE(errors.find("unknown option -z"), std::string::npos) << errors;
}

TEST(ComponentRunner, AbortsWhenTheComponentCannotBeCreated)
{
  RunnerProcess runner("NoFactoryComp", {});
  const int status = runner.exitStatus();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  const std::string errors = runner.errors();
  EXPECT_NE(errors.find("Component create failed.\n"), std::string::npos) << errors;
}
}  // namespace
