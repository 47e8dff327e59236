// A manager shuts down right as one of its links drops a peer that was
// killed outright, while the link's thread is still letting go of the
// peer's object: its components and ports go first, then its broker, and it
// exits cleanly.
#include <gtest/gtest.h>

#include "RemoteSystem.h"

namespace
{
using namespace remote_test;

struct LostPeer
{
  const char* gone;  // "reader" or "writer"
  // The manager's component and the port that links it to the peer.
  const char* instance;
  const char* module;
  const char* port;
  // The peer's, in a process of its own.
  const char* peerInstance;
  const char* peerModule;
};

TEST(BrokerShutdown, AManagerExitsCleanlyRightAfterALinkDroppedItsDeadPeer)
{
  const std::vector<LostPeer> table{
      {"reader", "T", "Ticker", "count", "R", "Echo"},
      {"writer", "R", "Echo", "TimedLong_in", "T", "Ticker"},
  };
  for (const LostPeer& row : table)
  {
    SCOPED_TRACE(std::string("the ") + row.gone + " is killed");
    RemoteSystem system;
    // A call time-out long enough for the manager's hold on the link.
    ChildProcess& manager = system.startHost(
        row.instance, row.module, {"exec_cxt.periodic.rate:20", "corba.call_timeout_ms:3000"},
        "lost-peer-host");
    system.startHost(row.peerInstance, row.peerModule, {"exec_cxt.periodic.rate:20"});
    ASSERT_TRUE(succeeded(system.ctl({"connect", "T.count", "R.TimedLong_in"})));
    ASSERT_TRUE(system.lists(row.instance, row.port, "T.count -> R.TimedLong_in"));

    system.host(row.peerInstance).kill();
    EXPECT_EQ(0, manager.wait(kStartUpPatience))
        << "waited for the manager to shut down once the link was dropped\n"
        << manager.describe();
    const std::string dropped = std::string("T.count -> R.TimedLong_in: the ") + row.gone +
                                " has been gone for 3 s (CORBA::TRANSIENT); the link is dropped\n";
    EXPECT_EQ(1u, occurrences(manager.errors(), dropped)) << manager.describe();
  }
}
}  // namespace
