// A second manager that creates a component under a name in use on the host
// takes the name only from a holder that is gone; a holder that can still be
// reached keeps it, also after the other manager has gone.
#include <gtest/gtest.h>

#include "RemoteSystem.h"

namespace
{
using namespace remote_test;

using middleware_test::kPatience;

class NameHolding : public ::testing::Test
{
protected:
  std::string typeNamed(const std::string& instance)
  {
    RTCRemote::ComponentControl_var control = system.component(instance);
    CORBA::String_var type = control->typeName();
    return type.in();
  }

  RemoteSystem system;
};

TEST_F(NameHolding, AHolderThatCanBeReachedKeepsItsName)
{
  // A hung holder may go on, as after Ctrl-Z and fg.
  for (const bool hung : {false, true})
  {
    SCOPED_TRACE(hung ? "hung holder" : "answering holder");
    system.startHost("R", "Echo");
    if (hung)
      system.host("R").suspend();
    std::unique_ptr<ChildProcess> intruder = system.launchHost("R", "Relay");
    // A whole line of what became of the name.
    ASSERT_TRUE(eventually(
        [&] {
          const std::string said = intruder->errors();
          return said.find("rtm: R ") != std::string::npos && said.back() == '\n';
        },
        kStartUpPatience))
        << "waited for the second manager to say what became of the name\n"
        << intruder->describe();
    EXPECT_EQ(
        "rtm: R runs without a name: another component that can be reached holds it on this host\n",
        intruder->errors());
    EXPECT_TRUE(intruder->running()) << intruder->describe();

    intruder->stop(std::chrono::duration_cast<std::chrono::milliseconds>(kPatience));
    system.host("R").resume();
    EXPECT_EQ("Echo", typeNamed("R"));
    EXPECT_TRUE(succeeded(system.ctl({"deactivate", "R"})));
    system.host("R").stop(std::chrono::duration_cast<std::chrono::milliseconds>(kPatience));
  }
}

TEST_F(NameHolding, TheNameOfAHolderThatIsGoneIsTakenOver)
{
  system.startHost("R", "Echo");
  system.host("R").kill();

  ChildProcess& successor = system.startHost("R", "Relay");
  EXPECT_EQ("Relay", typeNamed("R"));
  // Said once the name is bound.
  const std::string takenOver =
      "rtm: R was registered by a component that no longer answers; the name now means this one\n";
  EXPECT_TRUE(eventually([&] { return successor.errors() == takenOver; })) << successor.describe();
}
}  // namespace
