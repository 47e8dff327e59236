// The scripts a person runs from the clone's root refuse what they cannot do
// with one line, before building or starting anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Eventually.h"
#include "RemoteSystem.h"
#include "ScratchDir.h"

namespace
{
using remote_test::ToolResult;

// Runs a script through env, which takes leading NAME=VALUE settings.
ToolResult runScript(const std::vector<std::string>& command)
{
  // Each run gets a scratch directory of its own. The directory goes when this function returns,
  // after runToEnd has finished.
  middleware_test::ScratchDir scratch;
  return remote_test::runToEnd("env", command, scratch.path() + "/script",
                               middleware_test::kPatience);
}

size_t lines(const std::string& text)
{
  // Counts newline characters, so "x\n" is one line, "" is none, and a last line without a newline
  // is not counted.
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(RunDistributed, RefusesAPortWhereANamingServiceAlreadyAnswers)
{
  remote_test::RemoteSystem other;
  // The port is the text after the last ':' of the other system's naming server; for one ending in
  // ":15000" it is "15000".
  const std::string port = other.nameServer().substr(other.nameServer().rfind(':') + 1);

  const ToolResult run =
      runScript({"NAMING_PORT=" + port, PROJECT_SOURCE_DIR "/scripts/run-distributed", "1"});

  // A port that is taken gives exit code 1, where bad arguments give 2, and one line on standard
  // error with no usage.
  EXPECT_EQ(1, run.exitCode) << remote_test::describe(run);
  EXPECT_EQ(1u, lines(run.err)) << remote_test::describe(run);
  EXPECT_NE(std::string::npos, run.err.find("port " + port + " is taken"))
      << remote_test::describe(run);
  EXPECT_EQ("", run.out) << remote_test::describe(run);
}

// The usage when asked for it; otherwise a refusal of what it cannot run,
// with the reason first. Either comes before anything is built or started.
TEST(RunDistributed, AnswersHelpAndRefusesBadArgumentsOrPortsBeforeStartingAnything)
{
  const std::string usage = "scripts/run-distributed [SECONDS]";
  const std::string refused = "scripts/run-distributed: ";
  const std::string badSeconds = refused + "SECONDS must be a positive number, got ";
  const std::string badPort = refused + "NAMING_PORT must be a port number (1 to 65535), got ";
  const struct
  {
    std::vector<std::string> settings;
    std::vector<std::string> args;
    int exitCode;
    // Standard error's first line; none for the usage asked for.
    std::string reason;
    // The usage follows the reason on standard error, or is all of
    // standard output when asked for.
    bool withUsage;
  } cases[] = {
      {{}, {"--help"}, 0, "", true},
      {{}, {"-h"}, 0, "", true},
      {{}, {"abc"}, 2, badSeconds + "'abc'", true},
      {{}, {"0"}, 2, badSeconds + "'0'", true},
      {{}, {"0.0"}, 2, badSeconds + "'0.0'", true},
      {{}, {"-5"}, 2, badSeconds + "'-5'", true},
      {{}, {"5s"}, 2, badSeconds + "'5s'", true},
      {{}, {""}, 2, badSeconds + "''", true},
      {{}, {"5", "6"}, 2, refused + "one argument at most, got 2", true},
      {{}, {"--help", "5"}, 2, refused + "one argument at most, got 2", true},
      {{"NAMING_PORT=x"}, {}, 2, badPort + "'x'", false},
      {{"NAMING_PORT=0"}, {"5"}, 2, badPort + "'0'", false},
      {{"NAMING_PORT=70000"}, {"1.5"}, 2, badPort + "'70000'", false},
      {{"NAMING_PORT=28O9"}, {}, 2, badPort + "'28O9'", false},
  };
  // Each row runs the script through env, with the row's settings placed before the script path so
  // that env takes them as environment variables.
  for (const auto& c : cases)
  {
    std::vector<std::string> command = c.settings;
    command.push_back(PROJECT_SOURCE_DIR "/scripts/run-distributed");
    command.insert(command.end(), c.args.begin(), c.args.end());
    const ToolResult run = runScript(command);

    EXPECT_EQ(c.exitCode, run.exitCode) << remote_test::describe(run);
    // An empty reason marks the rows that ask for help. Those must keep standard error empty;
    // every other row must keep standard output empty.
    const bool helped = c.reason.empty();
    EXPECT_EQ("", helped ? run.err : run.out) << remote_test::describe(run);
    if (!helped)
    {
      // Compares the whole first line with its newline. If standard error has no newline, find
      // gives npos, npos + 1 wraps to 0, and the empty substring fails the check.
      EXPECT_EQ(c.reason + "\n", run.err.substr(0, run.err.find('\n') + 1))
          << remote_test::describe(run);
    }
    if (c.withUsage)
    {
      // Help prints the usage on standard output; a refused argument prints it on standard error
      // after the reason.
      EXPECT_NE(std::string::npos, (helped ? run.out : run.err).find(usage))
          << remote_test::describe(run);
    }
    else
    {
      // Port refusals stay one line: no usage follows.
      EXPECT_EQ(1u, lines(run.err)) << remote_test::describe(run);
    }
    // No row, including the help rows, may print this text.
    EXPECT_EQ(std::string::npos, run.out.find("Running across processes"))
        << remote_test::describe(run);
  }
}

TEST(TestScript, HelpPrintsTheUsageAndRunsNothing)
{
  const ToolResult run = runScript({PROJECT_SOURCE_DIR "/scripts/test", "--help"});

  // Help exits 0, prints the usage naming --sanitize, and prints no "Test project" text.
  EXPECT_EQ(0, run.exitCode) << remote_test::describe(run);
  EXPECT_NE(std::string::npos, run.out.find("scripts/test --sanitize"))
      << remote_test::describe(run);
  EXPECT_EQ(std::string::npos, run.out.find("Test project")) << remote_test::describe(run);
  EXPECT_EQ("", run.err) << remote_test::describe(run);
}

TEST(TestScript, RefusesAnUnknownOptionWithTheUsage)
{
  const ToolResult run = runScript({PROJECT_SOURCE_DIR "/scripts/test", "--bogus"});

  // An unknown option exits 2 with nothing on standard output. Standard error names the option and
  // points to --help.
  EXPECT_EQ(2, run.exitCode) << remote_test::describe(run);
  EXPECT_NE(std::string::npos, run.err.find("unknown option --bogus"))
      << remote_test::describe(run);
  EXPECT_NE(std::string::npos, run.err.find("scripts/test --help")) << remote_test::describe(run);
  EXPECT_EQ("", run.out) << remote_test::describe(run);
}
}  // namespace
