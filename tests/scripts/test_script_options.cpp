// The scripts a person runs from the clone's root refuse what they cannot do
// with one line, before building or starting anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ChildProcess.h"
#include "Eventually.h"
#include "RemoteSystem.h"
#include "ScratchDir.h"

namespace
{
using remote_test::ChildProcess;

struct ScriptRun
{
  int status;
  std::string out;
  std::string err;
  std::string described;
};

ScriptRun runScript(const std::vector<std::string>& command)
{
  middleware_test::ScratchDir scratch;
  ChildProcess script("env", command, scratch.path() + "/script");
  const int status = script.wait(middleware_test::kPatience);
  return ScriptRun{status, script.output(), script.errors(), script.describe()};
}

size_t lines(const std::string& text)
{
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(RunDistributed, RefusesAPortWhereANamingServiceAlreadyAnswers)
{
  remote_test::RemoteSystem other;
  const std::string port = other.nameServer().substr(other.nameServer().rfind(':') + 1);

  const ScriptRun run =
      runScript({"NAMING_PORT=" + port, PROJECT_SOURCE_DIR "/scripts/run-distributed", "1"});

  EXPECT_EQ(1, run.status) << run.described;
  EXPECT_EQ(1u, lines(run.err)) << run.described;
  EXPECT_NE(std::string::npos, run.err.find("port " + port + " is taken")) << run.described;
  EXPECT_EQ("", run.out) << run.described;
}

TEST(TestScript, HelpPrintsTheUsageAndRunsNothing)
{
  const ScriptRun run = runScript({PROJECT_SOURCE_DIR "/scripts/test", "--help"});

  EXPECT_EQ(0, run.status) << run.described;
  EXPECT_NE(std::string::npos, run.out.find("scripts/test --sanitize")) << run.described;
  EXPECT_EQ(std::string::npos, run.out.find("Test project")) << run.described;
  EXPECT_EQ("", run.err) << run.described;
}

TEST(TestScript, RefusesAnUnknownOptionWithTheUsage)
{
  const ScriptRun run = runScript({PROJECT_SOURCE_DIR "/scripts/test", "--bogus"});

  EXPECT_EQ(2, run.status) << run.described;
  EXPECT_NE(std::string::npos, run.err.find("unknown option --bogus")) << run.described;
  EXPECT_NE(std::string::npos, run.err.find("scripts/test --help")) << run.described;
  EXPECT_EQ("", run.out) << run.described;
}
}  // namespace
