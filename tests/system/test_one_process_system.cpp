// The whole people-finding system in one manager process, as scripts/run
// starts it: driven and watched only from outside, with rtc-ctl.
#include <gtest/gtest.h>

#include "PeopleFinderSystem.h"
#include "StreetScene.h"

namespace
{
using namespace system_test;

TEST(OneProcessSystem, FindsThePersonOfTheStreetSceneAndReportsThemOnTheConsole)
{
  PeopleFinderSystem system;
  remote_test::ChildProcess& host = system.startInOneProcess();

  const std::vector<std::string> humans = system.print("PresenceFusion0.Human", 3);
  const std::vector<std::string> targets = system.print("PresenceFusion0.TargetPoint", 3);
  expectPeopleReported(humans, targets, 3);

  const std::string console = host.output();
  EXPECT_NE(std::string::npos, console.find(kBodyCountLine)) << console;
  EXPECT_NE(std::string::npos, console.find(expectedReportStart())) << console;
  EXPECT_TRUE(host.running()) << host.errors();
}
}  // namespace
