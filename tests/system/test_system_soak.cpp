// The whole system in one process for thousands of fusion cycles: the
// manager's memory stays flat and no write between components fails.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>

#include "PeopleFinderSystem.h"
#include "StreetScene.h"

namespace
{
using namespace system_test;

// PresenceFusion writes its skin picture on "DetectedImage" once a cycle,
// and a cycle takes a little over its 10 ms key poll and 50 ms pause: the
// 3000 cycles of warm-up and soak, the image player's two frames 300 times
// over, take about three minutes.
constexpr int kWarmUpCycles = 200;
constexpr int kSoakCycles = 2800;
// Bounds that only a stalled system reaches, also on a machine busy with
// another run of the suite.
const auto kWarmUpLimit = std::chrono::seconds(120);
const auto kSoakLimit = std::chrono::seconds(600);
// One 900 KiB frame lost every 200 cycles adds more than this over the
// soak; below it the allocator's and the broker's pools may still settle.
constexpr long kAllowedGrowthKiB = 10 * 1024;

long residentKiB(pid_t process)
{
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  std::string key;
  while (status >> key)
  {
    long kib = 0;
    if (key == "VmRSS:" && status >> kib)
      return kib;
    status.ignore(4096, '\n');
  }
  return -1;
}

TEST(SystemSoak, MemoryStaysFlatAndNoWriteFailsOverThousandsOfCycles)
{
  PeopleFinderSystem system;
  system.startInOneProcess();
  const pid_t host = childProcessId("rtc-host");
  ASSERT_GT(host, 0);

  // Every connection's buffers, the detectors' batches and the broker's
  // pools are in use after the warm-up.
  ASSERT_EQ(size_t(kWarmUpCycles),
            system.print("PresenceFusion0.DetectedImage", kWarmUpCycles, kWarmUpLimit).size());
  const long early = residentKiB(host);
  ASSERT_EQ(size_t(kSoakCycles),
            system.print("PresenceFusion0.DetectedImage", kSoakCycles, kSoakLimit).size());
  const long late = residentKiB(host);

  std::cout << "VmRSS after " << kWarmUpCycles << " cycles: " << early << " KiB, after "
            << kWarmUpCycles + kSoakCycles << " cycles: " << late << " KiB" << std::endl;
  ASSERT_GT(early, 0);
  EXPECT_LT(late - early, kAllowedGrowthKiB);

  const std::string listed = system.list();
  EXPECT_EQ(std::string::npos, listed.find("failed")) << listed;
  EXPECT_EQ(std::string::npos, listed.find("rejected")) << listed;
  // Still finding the person at the end.
  const std::vector<std::string> human = system.print("PresenceFusion0.Human", 1);
  ASSERT_EQ(1u, human.size());
  expectPersonAt(human[0]);
}
}  // namespace
