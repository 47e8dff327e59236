// README.md's "Confirming a value" block, run as a reader pastes it from the
// clone's root: only its naming service's port is swapped for one reserved
// for this test, and build/bin for the folder of the programs under test.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PortReservation.h"
#include "ReadmeBlock.h"
#include "RemoteSystem.h"
#include "ScratchDir.h"

namespace
{
const std::string kHeading = "### Confirming a value";
// How long the whole block may take on a busy machine; it takes seconds.
const auto kBlockPatience = std::chrono::seconds(120);

// The processes (other than this one) whose command line holds text.
std::vector<pid_t> processesMentioning(const std::string& text)
{
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc"))
  {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::ifstream file(entry.path() / "cmdline");
    std::string commandLine;
    std::getline(file, commandLine, '\n');
    const pid_t pid = std::stoi(name);
    if (pid != getpid() && commandLine.find(text) != std::string::npos)
      found.push_back(pid);
  }
  return found;
}

// Whatever the block leaves behind when it fails half-way goes with the test.
struct LeftoverKiller
{
  std::string mark;
  ~LeftoverKiller()
  {
    for (pid_t pid : processesMentioning(mark))
      kill(pid, SIGKILL);
  }
};

std::string contentsOf(const std::filesystem::path& folder)
{
  std::string text;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
  {
    if (!entry.is_regular_file())
      continue;
    std::ifstream file(entry.path());
    text += "--- " + entry.path().string() + ":\n" +
            std::string(std::istreambuf_iterator<char>(file), {}) + "\n";
  }
  return text;
}

TEST(ReadmeExamples, ConfirmingAValueRunsAsWritten)
{
  const std::string block = readme_test::blockAfter(readme_test::readme(), kHeading);
  ASSERT_NE("", block) << "README.md has no code block after " << kHeading;

  remote_test::PortReservation port;
  middleware_test::ScratchDir scratch;
  const std::string portText = std::to_string(port.port());
  const std::string script = "cd " PROJECT_SOURCE_DIR "\n" +
                             readme_test::replaced(readme_test::replaced(block, "2809", portText),
                                                   "build/bin/", BIN_DIR "/");
  const std::string scriptPath = scratch.path() + "/example.sh";
  std::ofstream(scriptPath) << script;
  LeftoverKiller leftovers{"127.0.0.1:" + portText};

  // Its temporary folders go to the scratch folder, to be shown on failure.
  const remote_test::ToolResult run =
      remote_test::runToEnd("env", {"TMPDIR=" + scratch.path(), "bash", scriptPath},
                            scratch.path() + "/example", kBlockPatience);
  const std::string explained =
      "the block:\n" + script + remote_test::describe(run) + contentsOf(scratch.path());

  ASSERT_EQ(0, run.exitCode) << "waited " << kBlockPatience.count() << " s for the block to end\n"
                             << explained;
  EXPECT_EQ("", run.err) << explained;
  const std::string& out = run.out;
  EXPECT_NE(std::string::npos, out.find("] \"入力されたデータは42です。合っていますか？\"\n"))
      << explained;
  EXPECT_NE(std::string::npos, out.find("] 42\n")) << explained;
  EXPECT_NE(std::string::npos,
            out.find("データが入力されました\n入力されたデータは42です。合っていますか？\n"
                     "Answer:Yes\nSend InPortdata=42\n"))
      << explained;
  EXPECT_EQ(std::vector<pid_t>{}, processesMentioning(leftovers.mark))
      << "the block left processes running\n"
      << explained;
}
}  // namespace
