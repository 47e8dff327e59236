// The writer's process is killed: the reader's side, which lists the link
// too, finds the writer gone and lets go of the link with one message.
#include <gtest/gtest.h>

#include "RemoteSystem.h"

namespace
{
using namespace remote_test;

TEST(WriterLoss, TheReaderDropsTheLinkOfADeadWriterWithOneMessage)
{
  RemoteSystem system;
  system.startHost("T", "Ticker", {"exec_cxt.periodic.rate:200"});
  ChildProcess& reader = system.startHost("R", "Echo");
  ASSERT_TRUE(succeeded(system.ctl({"connect", "T.count", "R.TimedLong_in"})));
  ASSERT_TRUE(system.lists("R", "TimedLong_in", "T.count -> R.TimedLong_in"));

  system.host("T").kill();
  EXPECT_TRUE(eventually([&] { return !system.lists("R", "TimedLong_in", "T.count"); }))
      << "waited for the link of the dead writer to be dropped\n"
      << reader.describe();
  const std::string dropped =
      "T.count -> R.TimedLong_in: the writer has been gone for 3 s (CORBA::TRANSIENT); the link is dropped\n";
  EXPECT_TRUE(eventually([&] { return occurrences(reader.errors(), dropped) == 1; }))
      << reader.describe();
}
}  // namespace
