// A naming service that starts after the managers, or restarts without its
// data, gets their components back by itself: no manager is restarted. One
// that stops answering holds up no manager's stop.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>

#include "RemoteSystem.h"

namespace
{
using namespace remote_test;

class NamingRecovery : public ::testing::Test
{
protected:
  // From now on instance is reached through the naming service again, as
  // the control tool reaches it; says how long that took.
  void expectFoundAgain(const std::string& instance, ChildProcess& host)
  {
    const auto answered = std::chrono::steady_clock::now();
    system.waitUntilActive(instance, host);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - answered;
    std::cout << instance << " was registered " << took.count()
              << " s after the naming service answered" << std::endl;
    EXPECT_TRUE(succeeded(system.ctl({"deactivate", instance})));
  }

  RemoteSystem system;
};

TEST_F(NamingRecovery, AManagerStartedBeforeItsNamingServiceRegistersOnceItAnswers)
{
  system.stopNamingService();
  std::unique_ptr<ChildProcess> host = system.launchHost("E", "Echo");
  ASSERT_TRUE(eventually(
      [&] {
        return host->errors().find("the naming service cannot be reached") != std::string::npos;
      },
      kStartUpPatience))
      << "waited for the manager to find no naming service\n"
      << host->describe();

  system.startFreshNamingService();
  expectFoundAgain("E", *host);
}

TEST_F(NamingRecovery, ANamingServiceRestartedWithoutItsDataGetsTheComponentsBack)
{
  system.startHost("E", "Echo");
  system.startHost("T", "Ticker");

  system.startFreshNamingService();
  expectFoundAgain("E", system.host("E"));
  expectFoundAgain("T", system.host("T"));
}
TEST_F(NamingRecovery, AManagerWhoseNamingServiceStoppedAnsweringEndsOnAStop)
{
  ChildProcess& host = system.startHost("E", "Echo");
  Suspension stopped(system.namingService());
  // Long enough for the manager's check of its names to be waiting for an
  // answer.
  EXPECT_FALSE(eventually([&] { return !host.running(); }, std::chrono::seconds(3)));

  const auto asked = std::chrono::steady_clock::now();
  host.requestStop();
  const int status = host.wait(std::chrono::seconds(10));
  std::cout << "E ended "
            << std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count()
            << " s after SIGTERM" << std::endl;
  EXPECT_EQ(0, status) << "waited 10 s for E to end on SIGTERM\n" << host.describe();
}
}  // namespace
