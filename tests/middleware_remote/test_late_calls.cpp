// A call that reaches a manager's component while the manager is ending,
// and is served only once the manager is gone, finds nothing: it touches
// neither the component nor the manager, and the manager exits cleanly. A
// touch of what was freed shows in the sanitized run.
#include <gtest/gtest.h>

#include "RemoteSystem.h"

namespace
{
using namespace remote_test;

TEST(LateCalls, AShutdownRequestServedAfterTheManagerIsGoneFindsNothing)
{
  RemoteSystem system;
  ChildProcess& host = system.startHost("T", "Ticker", {}, "held-call-host");
  // One way: sent, and left to the host.
  ASSERT_TRUE(succeeded(system.ctl({"shutdown", "T"})));
  ASSERT_TRUE(eventually([&] {
    return host.errors().find("held exitManager") != std::string::npos;
  })) << "waited for the host to hold the shutdown request\n"
      << host.describe();

  // The host ends on SIGTERM; the request goes on once its manager is gone.
  host.requestStop();
  EXPECT_EQ(0, host.wait(kStartUpPatience)) << host.describe();
  EXPECT_EQ(1u, occurrences(host.errors(), "held exitManager\n")) << host.describe();
}
}  // namespace
