// The ports the tests' naming services listen on: never handed to two tests
// at once, and out of the kernel's way.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "PortReservation.h"

namespace
{
using remote_test::PortReservation;

TEST(PortReservation, PortsHeldAtOnceAreAllDifferentAndBelowTheEphemeralRange)
{
  std::vector<std::unique_ptr<PortReservation>> held;
  std::set<int> ports;
  for (int i = 0; i < 50; ++i)
  {
    held.emplace_back(new PortReservation);
    const int port = held.back()->port();
    EXPECT_TRUE(ports.insert(port).second) << port << " was given twice";
    EXPECT_LT(port, remote_test::lowestEphemeralPort());
    EXPECT_GT(port, 1024);
  }
}
}  // namespace
