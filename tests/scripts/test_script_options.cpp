// The scripts a person runs from the clone's root refuse what they cannot do
// with one line, before building or starting anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Eventually.h"
#include "RemoteSystem.h"
#include "ScratchDir.h"

namespace
{
using remote_test::ToolResult;

// Runs a script through env, which takes leading NAME=VALUE settings.
ToolResult runScript(const std::vector<std::string>& command)
{
  middleware_test::ScratchDir scratch;
  return remote_test::runToEnd("env", command, scratch.path() + "/script",
                               middleware_test::kPatience);
}

size_t lines(const std::string& text)
{
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(RunDistributed, RefusesAPortWhereANamingServiceAlreadyAnswers)
{
  remote_test::RemoteSystem other;
  const std::string port = other.nameServer().substr(other.nameServer().rfind(':') + 1);

  const ToolResult run =
      runScript({"NAMING_PORT=" + port, PROJECT_SOURCE_DIR "/scripts/run-distributed", "1"});

  EXPECT_EQ(1, run.exitCode) << remote_test::describe(run);
  EXPECT_EQ(1u, lines(run.err)) << remote_test::describe(run);
  EXPECT_NE(std::string::npos, run.err.find("port " + port + " is taken"))
      << remote_test::describe(run);
  EXPECT_EQ("", run.out) << remote_test::describe(run);
}

TEST(TestScript, HelpPrintsTheUsageAndRunsNothing)
{
  const ToolResult run = runScript({PROJECT_SOURCE_DIR "/scripts/test", "--help"});

  EXPECT_EQ(0, run.exitCode) << remote_test::describe(run);
  EXPECT_NE(std::string::npos, run.out.find("scripts/test --sanitize"))
      << remote_test::describe(run);
  EXPECT_EQ(std::string::npos, run.out.find("Test project")) << remote_test::describe(run);
  EXPECT_EQ("", run.err) << remote_test::describe(run);
}

TEST(TestScript, RefusesAnUnknownOptionWithTheUsage)
{
  const ToolResult run = runScript({PROJECT_SOURCE_DIR "/scripts/test", "--bogus"});

  EXPECT_EQ(2, run.exitCode) << remote_test::describe(run);
  EXPECT_NE(std::string::npos, run.err.find("unknown option --bogus"))
      << remote_test::describe(run);
  EXPECT_NE(std::string::npos, run.err.find("scripts/test --help")) << remote_test::describe(run);
  EXPECT_EQ("", run.out) << remote_test::describe(run);
}
}  // namespace
