// rtc-ctl list with a component whose process hangs: the listing comes
// promptly, shows that component as not answering and the others in full.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <regex>

#include "RemoteSystem.h"

namespace
{
using namespace remote_test;

TEST(ListUnanswering, AHungComponentIsMarkedAndTheOthersAreListed)
{
  RemoteSystem system;
  system.startHost("A", "Echo");
  system.startHost("S", "Echo");
  system.host("S").suspend();

  const auto start = std::chrono::steady_clock::now();
  const ToolResult listed = system.ctl({"list"});
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  system.host("S").resume();
  std::cout << "list took " << took.count() << " s with one component hung" << std::endl;

  EXPECT_TRUE(succeeded(listed));
  // Well below the call time-out of the commands that wait for a cycle.
  EXPECT_LT(took.count(), 20.0);
  EXPECT_TRUE(std::regex_search(
      listed.out, std::regex("(^|\n)[^/\n]+/S  \\(not answering: CORBA::[A-Z_]+\\)\n")))
      << listed.out;
  EXPECT_TRUE(
      std::regex_search(listed.out, std::regex("(^|\n)[^/\n]+/A  Echo  Active\n  (in|out) ")))
      << listed.out;
}
}  // namespace
