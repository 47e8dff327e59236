// rtc-ctl driving managers of other processes: print and inject for every
// data type, configuration and state changes reaching a running component,
// a configuration text the key does not take, misuse and a standard output
// that cannot be written answered with a one-line reason (status 1) or the
// usage (status 2).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <regex>
#include <stdexcept>

#include "RemoteSystem.h"

namespace
{
using namespace remote_test;

using middleware_test::kPatience;

class ControlTool : public ::testing::Test
{
protected:
  // "host/instance  type  state" as list gives it.
  bool listsState(const std::string& instance, const std::string& state)
  {
    const std::regex line("(^|\n)[^/\n]+/" + instance + "  [A-Za-z]+  " + state + "\n");
    return std::regex_search(system.ctl({"list"}).out, line);
  }

  RemoteSystem system;
};

struct PrintedValue
{
  std::string type;
  std::string injected;
  std::string printed;  // after the time stamp
};

TEST_F(ControlTool, InjectedValuesOfEveryTypeArePrintedFromTheOutPort)
{
  system.startHost("E", "Echo");
  const std::vector<PrintedValue> table{
      {"TimedShort", "-32768", "-32768"},
      {"TimedLong", "2147483647", "2147483647"},
      {"TimedUShort", "65535", "65535"},
      {"TimedULong", "4294967295", "4294967295"},
      {"TimedFloat", "0.1", "0.10000000149011612"},
      {"TimedDouble", "-1234.5", "-1234.5"},
      {"TimedBoolean", "1", "true"},
      {"TimedString", "hello, world", "\"hello, world\""},
      {"TimedPoint2D", "1.5,-2", "x=1.5 y=-2"},
      {"TimedPose3D", "1,2,3,0.5,0.25,-0.125", "x=1 y=2 z=3 r=0.5 p=0.25 yaw=-0.125"},
      {"PointCloud", "1,2,3;4,5", "2 points: (1,2,3) (4,5,0)"},
      {"RangeData", "100,0,2500.5", "3 ranges: 100 0 2500.5"},
      {"CameraImage", "640x480:7", "640x480 bpp=24 format=\"\" 921600 bytes"},
  };
  // All printers watch at once, each for one value.
  std::vector<std::unique_ptr<ChildProcess>> printers;
  for (const PrintedValue& row : table)
    printers.push_back(system.startCtl({"print", "E." + row.type + "_out", "1"}));
  for (const PrintedValue& row : table)
    ASSERT_TRUE(system.waitForConnection("E", row.type + "_out", "rtc-ctl.print")) << row.type;

  const std::time_t before = std::time(nullptr);
  for (const PrintedValue& row : table)
  {
    EXPECT_TRUE(succeeded(system.ctl({"inject", "E." + row.type + "_in", row.injected})))
        << row.type;
  }
  for (size_t i = 0; i < table.size(); ++i)
  {
    EXPECT_EQ(0, printers[i]->wait(kPatience)) << table[i].type << ": " << printers[i]->errors();
    const std::string output = printers[i]->output();
    std::smatch line;
    ASSERT_TRUE(std::regex_match(output, line, std::regex("\\[([0-9]+)\\.[0-9]{9}\\] (.*)\n")))
        << table[i].type << ": " << output;
    EXPECT_EQ(table[i].printed, line[2].str()) << table[i].type;
    // inject stamps the value when it sends it.
    const long stamped = std::stol(line[1].str());
    EXPECT_GE(stamped, before) << table[i].type;
    EXPECT_LE(stamped, std::time(nullptr)) << table[i].type;
  }
}

TEST_F(ControlTool, ConfigurationSetFromTheToolReachesTheRunningComponent)
{
  system.startHost("R", "Relay");
  ASSERT_TRUE(succeeded(system.ctl({"set", "R", "gain", "3"})));
  EXPECT_TRUE(eventually([&] { return system.ctl({"get", "R", "gain"}).out == "3\n"; }));

  // The change is applied before the cycle that relays the injected value.
  std::unique_ptr<ChildProcess> printer = system.startCtl({"print", "R.out", "1"});
  ASSERT_TRUE(system.waitForConnection("R", "out", "rtc-ctl.print"));
  ASSERT_TRUE(succeeded(system.ctl({"inject", "R.in", "7"})));
  EXPECT_EQ(0, printer->wait(kPatience));
  EXPECT_TRUE(std::regex_match(printer->output(), std::regex("\\[[0-9.]+\\] 21\n")))
      << printer->output();
}

struct Setting
{
  std::string key;
  std::string text;
  std::string inForce;
  // What standard error says: nothing when the key takes the text.
  std::string err;
};

TEST_F(ControlTool, ASetTextTheKeyDoesNotTakeFailsNamingTheDefaultNowInForce)
{
  system.startHost("V", "value_confirm");
  const std::vector<Setting> table{
      {"max_value", "250", "250", ""},
      {"max_value", "abc", "1000.0",
       "rtc-ctl: V max_value does not take 'abc'; its default '1000.0' is in force\n"},
      {"check_timeout_ms", "2.5", "15000",
       "rtc-ctl: V check_timeout_ms does not take '2.5'; its default '15000' is in force\n"},
      {"check_function_on_off", "false", "false", ""},
      // The component's own conversion takes the words exactly as written.
      {"check_function_on_off", " false", "true",
       "rtc-ctl: V check_function_on_off does not take ' false'; its default 'true' is in "
       "force\n"},
  };
  for (const Setting& row : table)
  {
    const ToolResult result = system.ctl({"set", "V", row.key, row.text});
    const std::string setting = row.key + " '" + row.text + "'";
    EXPECT_EQ(row.err.empty() ? 0 : 1, result.exitCode) << setting << "\n" << describe(result);
    EXPECT_EQ("", result.out) << setting;
    EXPECT_EQ(row.err, result.err) << setting;
    auto inForce = [&] { return system.ctl({"get", "V", row.key}).out == row.inForce + "\n"; };
    EXPECT_TRUE(eventually(inForce)) << setting << " should leave " << row.inForce << " in force";
  }
}

TEST_F(ControlTool, StateCommandsAndShutdownDriveAComponentOfAnotherProcess)
{
  system.startHost("R", "Relay");
  EXPECT_TRUE(succeeded(system.ctl({"deactivate", "R"})));
  EXPECT_TRUE(listsState("R", "Inactive"));
  EXPECT_TRUE(succeeded(system.ctl({"activate", "R"})));
  EXPECT_TRUE(listsState("R", "Active"));

  // A failing cycle sends it to Error; reset brings it back to Inactive.
  EXPECT_TRUE(succeeded(system.ctl({"set", "R", "fault", "error"})));
  EXPECT_TRUE(eventually([&] { return listsState("R", "Error"); }));
  EXPECT_TRUE(succeeded(system.ctl({"set", "R", "fault", "none"})));
  EXPECT_TRUE(succeeded(system.ctl({"reset", "R"})));
  EXPECT_TRUE(listsState("R", "Inactive"));

  // shutdown ends the whole manager, which withdraws the name.
  EXPECT_TRUE(succeeded(system.ctl({"shutdown", "R"})));
  EXPECT_EQ(0, system.host("R").wait(kPatience));
  EXPECT_EQ(std::string::npos, system.ctl({"list"}).out.find("/R "));
}

struct Misuse
{
  std::vector<std::string> args;
  // Status 1: the one line after "rtc-ctl: "; status 2: a part of what
  // standard error says, which may go on with the usage.
  std::string reason;
  std::optional<OutputRedirect> output = std::nullopt;
};

void expectRefusal(RemoteSystem& system, const std::vector<Misuse>& table, int exitCode)
{
  for (const Misuse& row : table)
  {
    const ToolResult result = system.ctl(row.args, row.output);
    const std::string command = (row.args.empty() ? "(nothing)" : row.args[0] + " ...") +
                                (row.output ? " >" + row.output->path : "");
    EXPECT_EQ(exitCode, result.exitCode) << command << "\n" << result.err;
    EXPECT_EQ("", result.out) << command;
    if (exitCode == 1)
      EXPECT_EQ("rtc-ctl: " + row.reason + "\n", result.err) << command;
    else
      EXPECT_NE(std::string::npos, result.err.find(row.reason)) << command << "\n" << result.err;
  }
}

const OutputRedirect kFullDevice{"/dev/full", false};
const std::string kNoSpace = "cannot write to standard output (No space left on device)";

TEST_F(ControlTool, AFailingCommandEndsWithStatusOneAndAOneLineReason)
{
  system.startHost("E", "Echo");
  // A writer of its cycle number 5 times a second, with a configuration key.
  system.startHost("T", "Ticker", {"exec_cxt.periodic.rate:5", "T.conf.default.label:ticks"});
  system.startHost("S", "Echo");
  Suspension stopped(system.host("S"));
  expectRefusal(
      system,
      {
          {{"inject", "E.TimedLong_in", "12x"},
           "'12x' is no TimedLong; TimedLong is written as a whole number"},
          {{"inject", "E.TimedShort_in", "40000"},
           "'40000' is no TimedShort; TimedShort is written as a whole number"},
          {{"inject", "E.CameraImage_in", "64x48:256"},
           "'64x48:256' is no CameraImage; CameraImage is written as WIDTHxHEIGHT[:BYTE]"},
          // Larger than one message may carry: its pixels, or with the
          // message's headers.
          {{"inject", "E.CameraImage_in", "65535x65535"},
           "'65535x65535' is larger than the largest message (16777216 bytes)"},
          {{"inject", "E.CameraImage_in", "2400x2400"},
           "'2400x2400' is larger than the largest message (16777216 bytes)"},
          {{"inject", "E.CameraImage_in", "4097x1365"},
           "'4097x1365' is larger than the largest message (16777216 bytes)"},
          {{"inject", "E.TimedLong_out", "1"}, "E has no in-port TimedLong_out"},
          {{"inject", "E", "1"}, "'E' is not COMPONENT.PORT"},
          {{"list"}, kNoSpace, kFullDevice},
          {{"get", "T"}, kNoSpace, kFullDevice},
          {{"print", "T.count", "5"}, kNoSpace, kFullDevice},
          {{"print", "E.TimedLong_in"}, "E has no out-port TimedLong_in"},
          {{"connect", "E.TimedLong_out", "E.TimedShort_in"},
           "cannot connect E.TimedLong_out to E.TimedShort_in: the data types differ: "
           "IDL:RTC/TimedLong:1.0 and IDL:RTC/TimedShort:1.0"},
          {{"connect", "Nobody.out", "E.TimedLong_in"}, "no component Nobody"},
          {{"disconnect", "E.TimedLong_out", "E.TimedLong_in"},
           "E.TimedLong_out is not connected to E.TimedLong_in"},
          {{"activate", "E"},
           "activate E gave PRECONDITION_NOT_MET (not in a state that allows it)"},
          {{"get", "E", "gain"}, "E has no configuration key gain"},
          {{"set", "E", "gain", "2"}, "E has no configuration key gain"},
          {{"-n", "127.0.0.1:1", "list"},
           "the call failed with CORBA::TRANSIENT (is the naming service at 127.0.0.1:1 running?)"},
          // The naming service answered; the host did not, asked for the
          // component's own answer or for a port.
          {{"-t", "3000", "get", "S"}, "S is not answering (CORBA::TIMEOUT)"},
          {{"-t", "3000", "inject", "S.TimedLong_in", "1"}, "S is not answering (CORBA::TIMEOUT)"},
      },
      1);
}

TEST_F(ControlTool, AUsageErrorEndsWithStatusTwo)
{
  // Port 1: no naming service there, which a usage error never gets to ask.
  const std::vector<std::string> nowhere{"-n", "127.0.0.1:1"};
  const auto withoutNaming = [&nowhere](std::vector<std::string> args) {
    args.insert(args.begin(), nowhere.begin(), nowhere.end());
    return args;
  };
  const std::string brokerRefusal =
      "rtc-ctl: the broker refused its options (CORBA::INITIALIZE)\nusage: rtc-ctl";
  expectRefusal(
      system,
      {
          {{}, "usage: rtc-ctl"},
          {{"-t", "soon", "list"}, "-t expects milliseconds, got 'soon'"},
          {{"frobnicate"}, "unknown command frobnicate"},
          {{"list", "extra"}, "wrong number of arguments for list"},
          {{"inject", "E.TimedLong_in"}, "wrong number of arguments for inject"},
          {{"print", "E.TimedLong_out", "0"}, "COUNT must be a positive number, got '0'"},
          {{"print", "E.TimedLong_out", "-1"}, "COUNT must be a positive number, got '-1'"},
          {{"print", "E.TimedLong_out", "abc"}, "COUNT must be a positive number, got 'abc'"},
          {{"-n"}, "-n needs HOST:PORT"},
          {withoutNaming({"frob"}), "unknown command frob"},
          {withoutNaming({"list", "extra"}), "wrong number of arguments for list"},
          {withoutNaming({"set", "a", "b"}), "wrong number of arguments for set"},
          {withoutNaming({"print", "a.b", "0"}), "COUNT must be a positive number, got '0'"},
          // The line says no word of the naming service, here or not.
          {{"-ORBfoo", "1", "list"}, brokerRefusal},
          {withoutNaming({"-ORBfoo", "1", "list"}), brokerRefusal},
      },
      2);
}

struct WriterEnd
{
  const char* how;
  std::vector<std::string> printArgs;  // after the port
  // Ends the writer's manager.
  void (*end)(RemoteSystem& system);
  const char* printedCount;  // as the closing line gives it
};

// print is a reader: it prints what it got, then gives up a writer that is
// gone as an in-port does, and fails for the samples it never got.
TEST_F(ControlTool, PrintEndsOnceItsWriterIsGone)
{
  const std::vector<WriterEnd> table{
      {"killed outright", {"5"}, [](RemoteSystem& s) { s.host("E").kill(); }, "2 of 5"},
      {"shut down, no count given",
       {},
       [](RemoteSystem& s) {
         ASSERT_TRUE(succeeded(s.ctl({"shutdown", "E"})));
       },
       "2"},
  };
  for (const WriterEnd& row : table)
  {
    SCOPED_TRACE(row.how);
    system.startHost("E", "Echo");
    std::vector<std::string> args{"print", "E.TimedLong_out"};
    args.insert(args.end(), row.printArgs.begin(), row.printArgs.end());
    std::unique_ptr<ChildProcess> printer = system.startCtl(args);
    ASSERT_TRUE(system.waitForConnection("E", "TimedLong_out", "rtc-ctl.print"));
    for (const char* value : {"11", "12"})
      ASSERT_TRUE(succeeded(system.ctl({"inject", "E.TimedLong_in", value})));
    ASSERT_TRUE(eventually([&] { return occurrences(printer->output(), "\n") == 2; }))
        << "waited for both samples to be printed\n"
        << printer->describe();

    row.end(system);
    EXPECT_EQ(1, printer->wait(kPatience)) << printer->describe();
    EXPECT_TRUE(
        std::regex_match(printer->output(), std::regex("\\[[0-9.]+\\] 11\n\\[[0-9.]+\\] 12\n")))
        << printer->output();
    EXPECT_TRUE(std::regex_match(
        printer->errors(),
        std::regex("rtc-ctl: the writer E\\.TimedLong_out has been gone for 3 s \\([^\n]+\\); "
                   "samples printed: " +
                   std::string(row.printedCount) + "\n")))
        << printer->errors();
  }
}
// A named pipe read as `head -n1` reads it: what has come until a whole line
// has, then closed.
class FirstLineReader
{
public:
  explicit FirstLineReader(const std::string& path)
  {
    // Opened before any writer, which then opens it at once; kept from the
    // processes the test starts, which would read it too.
    if (mkfifo(path.c_str(), 0600) != 0 ||
        (m_fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) < 0)
      throw std::runtime_error("cannot make the named pipe " + path);
  }
  ~FirstLineReader() { close(); }
  FirstLineReader(const FirstLineReader&) = delete;
  FirstLineReader& operator=(const FirstLineReader&) = delete;

  // Reads what has come; true once a whole line has.
  bool hasALine()
  {
    char buffer[4096];
    ssize_t got;
    while (m_fd >= 0 && (got = read(m_fd, buffer, sizeof buffer)) > 0)
      m_read.append(buffer, static_cast<size_t>(got));
    return m_read.find('\n') != std::string::npos;
  }
  void close()
  {
    if (m_fd >= 0)
      ::close(m_fd);
    m_fd = -1;
  }
  const std::string& text() const { return m_read; }

private:
  int m_fd = -1;
  std::string m_read;
};

struct PipeReaderGone
{
  const char* how;
  bool sigpipeIgnored;
};

// As a standard tool does: with SIGPIPE ignored, the pipe is an output that
// cannot be written, and print ends its link itself; otherwise SIGPIPE ends
// it.
TEST_F(ControlTool, PrintIntoAPipeWhoseReaderHasGoneEndsAsAStandardToolDoes)
{
  ChildProcess& writer = system.startHost("T", "Ticker", {"exec_cxt.periodic.rate:5"});
  const std::vector<PipeReaderGone> table{
      {"SIGPIPE ignored", true},
      {"SIGPIPE as by default", false},
  };
  middleware_test::ScratchDir pipes;
  for (const PipeReaderGone& row : table)
  {
    SCOPED_TRACE(row.how);
    const std::string path = pipes.path() + "/" + (row.sigpipeIgnored ? "ignored" : "default");
    FirstLineReader reader(path);
    // No count: only the pipe ends it.
    std::unique_ptr<ChildProcess> printer =
        system.startCtl({"print", "T.count"}, OutputRedirect{path, row.sigpipeIgnored});
    ASSERT_TRUE(eventually([&] { return reader.hasALine(); }))
        << "waited for print's first line on the pipe; read: '" << reader.text() << "'\n"
        << printer->describe() << writer.describe();
    const size_t dropsBefore = occurrences(writer.errors(), "the link is dropped");
    reader.close();

    const int status = printer->wait(kPatience);
    if (row.sigpipeIgnored)
    {
      EXPECT_EQ(1, status) << "waited " << kPatience.count()
                           << " s for print to end with status 1\n"
                           << printer->describe();
      EXPECT_EQ("rtc-ctl: cannot write to standard output (Broken pipe)\n", printer->errors());
      // Ended by print, before the writer would have given it up.
      EXPECT_TRUE(eventually([&] { return !system.lists("T", "count", "rtc-ctl.print"); }))
          << "waited for the link to the ended print to go\n"
          << writer.describe();
      EXPECT_EQ(dropsBefore, occurrences(writer.errors(), "the link is dropped"))
          << writer.describe();
    }
    else
    {
      EXPECT_EQ(SIGPIPE, printer->endingSignal()) << printer->describe();
      EXPECT_EQ("", printer->errors());
    }
  }
}
}  // namespace
