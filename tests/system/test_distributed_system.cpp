// The people-finding system spread over processes as scripts/run-distributed
// spreads it: ScanClusterComp and TorsoFinderComp as programs of their own,
// HueMask and PresenceFusion in one manager, the stand-ins in another; every
// image, scan and detection crosses between processes.
#include <gtest/gtest.h>

#include "PeopleFinderSystem.h"
#include "StreetScene.h"

namespace
{
using namespace system_test;

TEST(DistributedSystem, FindsThePersonOfTheStreetSceneAsInOneProcess)
{
  PeopleFinderSystem system;
  const PeopleFinderSystem::Distributed processes = system.startDistributed();

  const std::vector<std::string> humans = system.print("PresenceFusion0.Human", 3);
  const std::vector<std::string> targets = system.print("PresenceFusion0.TargetPoint", 3);
  expectPeopleReported(humans, targets, 3);

  const std::string torsoConsole = processes.torsoFinder.output();
  EXPECT_NE(std::string::npos, torsoConsole.find(kBodyCountLine)) << torsoConsole;
  const std::string fusionConsole = processes.fusionHost.output();
  EXPECT_NE(std::string::npos, fusionConsole.find(expectedReportStart())) << fusionConsole;

  const std::string listed = system.list();
  EXPECT_EQ(std::string::npos, listed.find("failed")) << listed;
  EXPECT_EQ(std::string::npos, listed.find("rejected")) << listed;
}
}  // namespace
