// rtc-ctl list with a component whose process hangs, or with a host's naming
// context that does not answer: the listing comes promptly, shows what does
// not answer as such and the others in full.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <regex>

#include "RemoteSystem.h"
#include "SilentListener.h"
#include "rtm/Orb.h"

namespace
{
using namespace remote_test;

// rtc-ctl's -t: long enough for the naming service, which answers, on a
// busy machine.
const std::string kCallBound = "3000";

// Runs rtc-ctl with args, which must end well below the call time-out of
// the commands that wait for a cycle, whatever hangs.
ToolResult promptly(RemoteSystem& system, const std::vector<std::string>& args,
                    const std::string& hung)
{
  const auto start = std::chrono::steady_clock::now();
  const ToolResult result = system.ctl(args);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::cout << result.command << " took " << took.count() << " s with " << hung << std::endl;
  EXPECT_LT(took.count(), 20.0) << describe(result);
  return result;
}

// listed shows each of marked, a line of its own, and A in full.
void expectMarkedAndAListed(const ToolResult& listed, const std::vector<std::string>& marked)
{
  EXPECT_TRUE(succeeded(listed));
  for (const std::string& line : marked)
    EXPECT_TRUE(std::regex_search(listed.out, std::regex("(^|\n)" + line + "\n"))) << listed.out;
  EXPECT_TRUE(
      std::regex_search(listed.out, std::regex("(^|\n)[^/\n]+/A  Echo  Active\n  (in|out) ")))
      << listed.out;
}

TEST(ListUnanswering, AHungComponentIsMarkedAndTheOthersAreListed)
{
  RemoteSystem system;
  system.startHost("A", "Echo");
  system.startHost("S", "Echo");
  ToolResult listed;
  {
    Suspension hung(system.host("S"));
    listed = promptly(system, {"list"}, "one component hung");
  }
  expectMarkedAndAListed(listed, {"[^/\n]+/S  \\(not answering: CORBA::[A-Z_]+\\)"});
}

// A host's context, as a naming service of its own may hold it, that never
// answers: asked what it is, or for what it holds.
TEST(ListUnanswering, AHostContextThatDoesNotAnswerIsMarkedAndTheOthersAreListed)
{
  RemoteSystem system;
  system.startHost("A", "Echo");
  SilentListener silent;
  CORBA::Object_var nowhere =
      RTC::orb()->string_to_object(("corbaloc::" + silent.address() + "/NameService").c_str());
  CosNaming::NamingContext_var unanswering = CosNaming::NamingContext::_unchecked_narrow(nowhere);
  system.bindHostContext("silent", unanswering);
  RemoteSystem other;
  CosNaming::NamingContext_var held = other.newContext();
  system.bindHostContext("stopped", held);
  Suspension stopped(other.namingService());

  const std::string hung = "two host contexts hung";
  expectMarkedAndAListed(promptly(system, {"-t", kCallBound, "list"}, hung),
                         {"silent/  \\(not answering: CORBA::TIMEOUT\\)",
                          "stopped/  \\(not answering: CORBA::TIMEOUT\\)"});
  // The other commands find what the contexts that answer hold, and name
  // those that do not when they find nothing.
  EXPECT_TRUE(succeeded(promptly(system, {"-t", kCallBound, "get", "A"}, hung)));
  const ToolResult missing = promptly(system, {"-t", kCallBound, "get", "Nobody"}, hung);
  EXPECT_EQ(1, missing.exitCode) << describe(missing);
  // The contexts in the naming service's order.
  EXPECT_TRUE(std::regex_match(
      missing.err, std::regex("rtc-ctl: no component Nobody(; (silent|stopped)/ is not answering "
                              "\\(CORBA::TIMEOUT\\)){2}\n")))
      << missing.err;
  EXPECT_NE(std::string::npos, missing.err.find("silent/")) << missing.err;
  EXPECT_NE(std::string::npos, missing.err.find("stopped/")) << missing.err;
}
}  // namespace
