// Every program asked for help prints its usage on standard output and ends
// with status 0 without reaching out to the network: pointed at a naming
// service that would hang any call, it never even connects.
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

TEST(HelpOption, EveryProgramPrintsItsUsageAndEndsWithoutTouchingTheNetwork)
{
  const std::vector<Program> table{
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
  middleware_test::ScratchDir logs;
  for (const Program& program : table)
  {
    for (const std::string& word : program.helpWords)
    {
      SilentListener nameServer;
      std::vector<std::string> args = pointedAt(program, nameServer.address());
      args.push_back(word);
      ChildProcess child(BIN_DIR "/" + program.name, args, logs.path() + "/" + program.name + word);
      const std::string what = program.name + " " + word;
      const int status = child.wait(std::chrono::seconds(20));
      EXPECT_EQ(0, status) << what << " did not end with status 0 within 20 s (-1: killed)\n"
                           << "stderr: " << child.errors();
      const std::string output = child.output();
      EXPECT_EQ(0u, output.find(program.usage + "\n")) << what << " printed:\n" << output;
      EXPECT_NE(std::string::npos, output.find("-h, --help")) << what << " printed:\n" << output;
      EXPECT_EQ("", child.errors()) << what;
      EXPECT_FALSE(nameServer.contacted()) << what << " connected to the naming service";
    }
  }
}
}  // namespace
