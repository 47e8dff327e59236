// A manager started with a bad command line or configuration file says what
// is wrong and ends with status 2; it never starts half-configured. Asked for
// help, it prints its usage and ends with status 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ManagerSession.h"
#include "ScratchDir.h"
#include "rtm/Orb.h"

namespace
{
using middleware_test::initManager;
using middleware_test::ScratchDir;

class CommandLine : public ::testing::Test
{
protected:
  // The broker runs threads; a death test must start its child afresh.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
  void TearDown() override { RTC::Manager::terminate(); }
};

const std::string dataDir = MIDDLEWARE_TEST_DATA;

struct BadCommandLine
{
  std::vector<std::string> options;
  const char* message;  // a regular expression for standard error
};

TEST_F(CommandLine, RejectsABadOptionWithAMessageAndUsage)
{
  const std::vector<BadCommandLine> table{
      {{"-x"}, "unknown option -x"},
      {{"--helpme"}, "unknown option --helpme"},
      // The line is read in order: a value is never a request for help, and
      // help comes too late after a bad option.
      {{"-o", "--help"}, "-o expects key:value, got '--help'"},
      {{"-x", "-h"}, "unknown option -x"},
      {{"Relay"}, "unexpected argument Relay"},
      {{"-o"}, "option -o needs a value"},
      {{"-f"}, "option -f needs a value"},
      {{"-o", "no_colon"}, "-o expects key:value, got 'no_colon'"},
      {{"-o", " :value"}, "-o expects key:value"},
      {{"-o", "a:1", "-x", "2"}, "unknown option -x"},
      {{"-o", "port.inport.buffer_bytes:lots"},
       "port.inport.buffer_bytes must be a positive number of bytes, got 'lots'"},
      {{"-o", "port.inport.buffer_bytes:0"},
       "port.inport.buffer_bytes must be a positive number of bytes, got '0'"},
      {{"-o", "corba.max_message_bytes:8191"},
       "corba.max_message_bytes must be a number of bytes from 8192 up, got '8191'"},
      {{"-o", "corba.max_message_bytes:4294967296"},
       "corba.max_message_bytes must be .*, got '4294967296'"},
      {{"-o", "corba.max_message_bytes:-1"}, "corba.max_message_bytes must be .*, got '-1'"},
      {{"-o", "corba.call_timeout_ms:0"},
       "corba.call_timeout_ms must be a positive number of milliseconds, got '0'"},
  };
  for (const BadCommandLine& row : table)
  {
    EXPECT_EXIT(initManager(row.options), ::testing::ExitedWithCode(2), row.message)
        << row.options[0];
    EXPECT_EXIT(initManager(row.options), ::testing::ExitedWithCode(2),
                "usage: test \\[-f FILE\\]");
  }
}

TEST_F(CommandLine, HelpPrintsTheUsageAndEndsWithStatusZeroLeavingTheRestUnread)
{
  const std::vector<std::vector<std::string>> table{
      {"--help"},
      {"-h"},
      {"-o", "a:1", "-ORBInitRef", "NameService=corbaloc::127.0.0.1:1/NameService", "-h"},
      // What follows the help is not read.
      {"--help", "-x", "Relay"},
      {"-h", "-f", dataDir + "/missing-colon.conf"},
  };
  for (const std::vector<std::string>& options : table)
  {
    // The usage goes to standard output, here sent where the check can see it.
    EXPECT_EXIT(
        {
          dup2(STDERR_FILENO, STDOUT_FILENO);
          initManager(options);
        },
        ::testing::ExitedWithCode(0),
        "usage: test \\[-f FILE\\] \\[-o key:value\\]\\.\\.\\. \\[-ORBoption value\\]\\.\\.\\.\n"
        "(.*\n)*  -h, --help .*\n$")
        << options.back();
  }
}

TEST_F(CommandLine, RejectsAConfigurationFileThatCannotBeRead)
{
  EXPECT_EXIT(initManager({"-f", dataDir + "/no-such-file.conf"}), ::testing::ExitedWithCode(2),
              "cannot read configuration file .*/no-such-file.conf");
  // A folder opens like a file but holds no configuration.
  EXPECT_EXIT(initManager({"-f", dataDir}), ::testing::ExitedWithCode(2),
              "cannot read configuration file");
}

TEST_F(CommandLine, NamesTheFileAndLineOfAMalformedConfigurationLine)
{
  EXPECT_EXIT(initManager({"-f", dataDir + "/missing-colon.conf"}), ::testing::ExitedWithCode(2),
              "missing-colon.conf:4: expected 'key: value', got 'gain 3'");
  EXPECT_EXIT(initManager({"-f", dataDir + "/missing-key.conf"}), ::testing::ExitedWithCode(2),
              "missing-key.conf:1: expected 'key: value', got ': 10'");
}

TEST_F(CommandLine, ABrokerOptionTheBrokerDoesNotKnowEndsTheProcessWithAMessage)
{
  EXPECT_EXIT(
      {
        initManager({"-ORBnoSuchOption", "1"});
        RTC::orb();
      },
      ::testing::ExitedWithCode(2), "noSuchOption");
}

TEST_F(CommandLine, AcceptsCommentsBlanksAndValuesHoldingColons)
{
  ScratchDir dir;
  const std::string file = dir.write("good.conf",
                                     "# settings\n"
                                     "\n"
                                     "  manager.modules.load_path :  /a/b , /c  \n"
                                     "Relay0.conf.default.label: at 10:30\n"
                                     "empty.value:\n");
  RTC::Manager* manager = initManager({"-f", file});
  ASSERT_NE(manager, nullptr);
  const coil::Properties& config = manager->getConfig();
  EXPECT_EQ(config.getProperty("manager.modules.load_path"), "/a/b , /c");
  EXPECT_EQ(config.getProperty("Relay0.conf.default.label"), "at 10:30");
  EXPECT_TRUE(config.hasKey("empty.value"));
  EXPECT_EQ(config.getProperty("exec_cxt.periodic.rate"), "1000");
}
}  // namespace
