// value_confirmComp as a program of its own, asked and answered from other
// processes with rtc-ctl: the value, the question on its console and its
// ports, the answer, and what the answer lets through.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RemoteSystem.h"

namespace
{
using remote_test::ChildProcess;
using remote_test::RemoteSystem;
using remote_test::succeeded;

using middleware_test::kPatience;

// The component's console speaks Shift-JIS.
// "データが入力されました" (a value has arrived)
const std::string kValueArrived =
    "\x83\x66\x81\x5b\x83\x5e\x82\xaa\x93\xfc\x97\xcd\x82\xb3\x82\xea\x82\xdc\x82\xb5\x82\xbd";
// "入力されたデータは42です。合っていますか？" (the value received is 42. Is that right?)
const std::string kQuestionAbout42 =
    "\x93\xfc\x97\xcd\x82\xb3\x82\xea\x82\xbd\x83\x66\x81\x5b\x83\x5e\x82\xcd"
    "42"
    "\x82\xc5\x82\xb7\x81\x42\x8d\x87\x82\xc1\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x82\xa9\x81\x48";

// The value printed by rtc-ctl print, after its time stamp.
std::string printedValue(ChildProcess& printer)
{
  EXPECT_EQ(0, printer.wait(kPatience)) << printer.errors();
  const std::string line = printer.output();
  const size_t stampEnd = line.find("] ");
  if (stampEnd == std::string::npos || line.empty() || line.back() != '\n')
    return "(not printed: " + line + ")";
  return line.substr(stampEnd + 2, line.size() - stampEnd - 3);
}

struct Answer
{
  const char* given;
  const char* console;
  const char* result;
  bool forwarded;
};

void PrintTo(const Answer& answer, std::ostream* out)
{
  *out << "answer " << answer.given;
}

class ValueConfirmProcess : public ::testing::TestWithParam<Answer>
{
protected:
  void SetUp() override
  {
    component.reset(new ChildProcess(BIN_DIR "/value_confirmComp",
                                     {"-o", "corba.nameservers:" + system.nameServer()},
                                     scratch.path() + "/value_confirmComp"));
    remote_test::ToolResult activated;
    const bool active = remote_test::eventually(
        [&] {
          activated = system.ctl({"activate", "value_confirm0"});
          return !component->running() || activated.exitCode == 0;
        },
        remote_test::kStartUpPatience);
    ASSERT_TRUE(active && component->running())
        << "waited for value_confirm0 to be registered and activated\n"
        << remote_test::describe(activated) << component->describe();
  }

  // A watcher of the out-port, connected before it returns.
  std::unique_ptr<ChildProcess> watch(const std::string& port)
  {
    std::unique_ptr<ChildProcess> printer =
        system.startCtl({"print", "value_confirm0." + port, "1"});
    EXPECT_TRUE(system.waitForConnection("value_confirm0", port, "rtc-ctl.print")) << port;
    return printer;
  }

  bool consoleShows(const std::string& text)
  {
    return component->output().find(text) != std::string::npos;
  }

  RemoteSystem system;
  middleware_test::ScratchDir scratch;
  std::unique_ptr<ChildProcess> component;
};

TEST_P(ValueConfirmProcess, AsksAboutTheValueAndForwardsItOnlyOnYes)
{
  const Answer& answer = GetParam();
  // Every watcher is in place before the value comes: from then on the
  // dialogue holds the component's thread until the answer.
  std::unique_ptr<ChildProcess> voice = watch("reference_voice");
  std::unique_ptr<ChildProcess> reference = watch("reference_value");
  std::unique_ptr<ChildProcess> result = watch("answer_result");
  std::unique_ptr<ChildProcess> forwarded = watch("TimedLong_out");

  ASSERT_TRUE(succeeded(system.ctl({"inject", "value_confirm0.TimedLong_in", "42"})));
  const std::string question = kValueArrived + "\n" + kQuestionAbout42 + "\n";
  EXPECT_TRUE(remote_test::eventually([&] { return consoleShows(question); }))
      << component->output();
  EXPECT_EQ("\"" + kQuestionAbout42 + "\"", printedValue(*voice));
  EXPECT_EQ("42", printedValue(*reference));

  ASSERT_TRUE(succeeded(system.ctl({"inject", "value_confirm0.answer", answer.given})));
  EXPECT_EQ(answer.result, printedValue(*result));
  // The result goes out after the forwarded value and the console lines.
  EXPECT_TRUE(consoleShows(std::string(answer.console) + "\n")) << component->output();
  EXPECT_EQ(answer.forwarded, consoleShows("Send InPortdata=42\n")) << component->output();
  if (answer.forwarded)
  {
    EXPECT_EQ("42", printedValue(*forwarded));
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, ValueConfirmProcess,
                         ::testing::Values(Answer{"true", "Answer:Yes", "true", true},
                                           Answer{"false", "Answer:No", "false", false}),
                         [](const ::testing::TestParamInfo<Answer>& paramInfo) {
                           return std::string(paramInfo.param.result);
                         });
}  // namespace
