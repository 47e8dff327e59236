// Every program asked for help prints its usage on standard output and ends
// with status 0 without reaching out to the network: pointed at a naming
// service that would hang any call, it never even connects. A standard
// output that does not take the usage ends it with status 1 and a line
// saying so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "ScratchDir.h"
#include "SilentListener.h"

namespace
{
using remote_test::ChildProcess;
using remote_test::SilentListener;

struct Program
{
  std::string name;
  bool isManager;     // else the control tool
  std::string usage;  // its usage's first line
  std::vector<std::string> helpWords;
};

const std::string kManagerOptions = " [-f FILE] [-o key:value]... [-ORBoption value]...";

// Options that would send the program to the naming service at address.
std::vector<std::string> pointedAt(const Program& program, const std::string& address)
{
  const std::string reference = "NameService=corbaloc::" + address + "/NameService";
  if (program.isManager)
    return {"-o", "corba.nameservers:" + address, "-ORBInitRef", reference};
  return {"-n", address, "-t", "2000", "-ORBInitRef", reference};
}

std::vector<Program> everyProgram()
{
  return {
      {"rtc-host",
       true,
       "usage: " BIN_DIR "/rtc-host" + kManagerOptions + " [MODULE]...",
       {"--help", "-h"}},
      {"ScanClusterComp",
       true,
       "usage: " BIN_DIR "/ScanClusterComp" + kManagerOptions,
       {"--help", "-h"}},
      {"TorsoFinderComp",
       true,
       "usage: " BIN_DIR "/TorsoFinderComp" + kManagerOptions,
       {"--help", "-h"}},
      {"value_confirmComp",
       true,
       "usage: " BIN_DIR "/value_confirmComp" + kManagerOptions,
       {"--help", "-h"}},
      {"rtc-ctl",
       false,
       "usage: rtc-ctl [-n HOST:PORT] [-t MILLISECONDS] [-ORBoption value]... COMMAND ...",
       {"--help", "-h", "help"}},
  };
}

// Expects child, program asked for help with word while pointed at a naming
// service that would hang any call, to end with status within 20 s without
// connecting to it.
void expectHelpEnds(const Program& program, const std::string& word, int status,
                    ChildProcess& child, const SilentListener& nameServer)
{
  const std::string what = program.name + " " + word;
  EXPECT_EQ(status, child.wait(std::chrono::seconds(20)))
      << what << " did not end with status " << status << " within 20 s (-1: killed)\n"
      << "stderr: " << child.errors();
  EXPECT_FALSE(nameServer.contacted()) << what << " connected to the naming service";
}

TEST(HelpOption, EveryProgramPrintsItsUsageAndEndsWithoutTouchingTheNetwork)
{
  middleware_test::ScratchDir logs;
  for (const Program& program : everyProgram())
  {
    for (const std::string& word : program.helpWords)
    {
      SilentListener nameServer;
      std::vector<std::string> args = pointedAt(program, nameServer.address());
      args.push_back(word);
      ChildProcess child(BIN_DIR "/" + program.name, args, logs.path() + "/" + program.name + word);
      expectHelpEnds(program, word, 0, child, nameServer);
      const std::string what = program.name + " " + word;
      const std::string output = child.output();
      EXPECT_EQ(0u, output.find(program.usage + "\n")) << what << " printed:\n" << output;
      EXPECT_NE(std::string::npos, output.find("-h, --help")) << what << " printed:\n" << output;
      EXPECT_EQ("", child.errors()) << what;
    }
  }
}

TEST(HelpOption, AStandardOutputThatCannotTakeTheUsageEndsEveryProgramWithStatusOne)
{
  middleware_test::ScratchDir logs;
  for (const Program& program : everyProgram())
  {
    SilentListener nameServer;
    std::vector<std::string> args = pointedAt(program, nameServer.address());
    args.push_back("--help");
    ChildProcess child(BIN_DIR "/" + program.name, args, logs.path() + "/" + program.name,
                       remote_test::OutputRedirect{"/dev/full", false});
    expectHelpEnds(program, "--help", 1, child, nameServer);
    // A manager names itself as it was started.
    const std::string name = program.isManager ? BIN_DIR "/" + program.name : program.name;
    EXPECT_EQ(name + ": cannot write to standard output (No space left on device)\n",
              child.errors());
  }
}
}  // namespace
