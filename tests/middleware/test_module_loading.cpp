// A manager loads a component module by name, creates its components within
// the profile's limits, connects and activates them as configured, and says
// clearly what it could not do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ManagerSession.h"
#include "ScratchDir.h"
#include "rtm/DataInPort.h"
#include "rtm/DataOutPort.h"
#include "rtm/idl/BasicDataTypeSkel.h"

namespace
{
using middleware_test::ManagerSession;
using middleware_test::ScratchDir;
using middleware_test::steppedModuleOptions;

// Takes options by value and gives them back with more appended, so a shared list such as
// steppedModuleOptions() can be extended in one expression.
std::vector<std::string> with(std::vector<std::string> options,
                              const std::vector<std::string>& more)
{
  options.insert(options.end(), more.begin(), more.end());
  return options;
}

// Feeds "Relay0.in" and listens to "Relay1.out" through ports of the test's own.
class RelayChain
{
public:
  explicit RelayChain(RTC::Manager& manager)
  {
    // Needs Relay0 and Relay1 to exist already; the link between the two relays is not made here
    // but by each test through the manager.
    m_first = manager.getComponent("Relay0");
    m_second = manager.getComponent("Relay1");
    if (m_first == nullptr || m_second == nullptr)
      throw std::runtime_error("the relays were not created");
    m_feed.connect(*m_first->getInPort("in"));
    m_second->getOutPort("out")->connect(m_listen);
  }

  // Writes value, steps both relays once and gives what came out, or
  // nothing when the chain let nothing through.
  std::vector<long> pass(long value)
  {
    m_feedValue.data = static_cast<CORBA::Long>(value);
    m_feed.write();
    // Relay0 is stepped before Relay1 so one call carries a value across both; the loop drains
    // every sample the listener can read, so an empty result means nothing came through and more
    // than one would show extra output.
    m_first->getExecutionContext().tick();
    m_second->getExecutionContext().tick();
    std::vector<long> received;
    while (m_listen.read())
      received.push_back(m_listenValue.data);
    return received;
  }

private:
  RTC::RTObject_impl* m_first;
  RTC::RTObject_impl* m_second;
  // Members are built in declaration order, so each value exists before the port that is given it;
  // setting m_feedValue.data before m_feed.write() sends the new value, and each read() fills
  // m_listenValue.
  RTC::TimedLong m_feedValue{};
  RTC::OutPort<RTC::TimedLong> m_feed{"feed", m_feedValue};
  RTC::TimedLong m_listenValue{};
  RTC::InPort<RTC::TimedLong> m_listen{"listen", m_listenValue};
};

TEST(ModuleLoading, LoadsRelayByNameAndRunsTwoConnectedInstances)
{
  // Gain 3 on the type applies to both instances, named Relay0 and Relay1 in order of creation: 5
  // becomes 5 × 3 × 3 = 45, and -2 becomes -18.
  ManagerSession manager(with(steppedModuleOptions(), {"-o", "Relay.conf.default.gain:3"}));
  ASSERT_TRUE(manager->load("Relay"));
  RTC::RTObject_impl* first = manager->createComponent("Relay");
  RTC::RTObject_impl* second = manager->createComponent("Relay");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->getInstanceName(), "Relay0");
  EXPECT_EQ(second->getInstanceName(), "Relay1");
  EXPECT_EQ(first->getTypeName(), "Relay");

  ASSERT_TRUE(manager->connect("Relay0.out", "Relay1.in"));
  ASSERT_EQ(first->getExecutionContext().activate(), RTC::RTC_OK);
  ASSERT_EQ(second->getExecutionContext().activate(), RTC::RTC_OK);

  RelayChain chain(*manager);
  EXPECT_EQ(chain.pass(5), std::vector<long>{45});
  EXPECT_EQ(chain.pass(-2), std::vector<long>{-18});
}

TEST(ModuleLoading, PreloadsCreatesConnectsAndActivatesFromTheConfiguration)
{
  // activateManager does the preload, the precreate (a space after the comma allowed), the
  // preconnect with ^ between writer and reader, and the preactivation; only Relay1 has gain 10,
  // so 7 passes as 7 × 1 × 10 = 70.
  ManagerSession manager(with(
      steppedModuleOptions(),
      {"-o", "manager.modules.preload:Relay", "-o", "manager.components.precreate:Relay, Relay",
       "-o", "manager.components.preconnect:Relay0.out^Relay1.in", "-o",
       "manager.components.preactivation:Relay0,Relay1", "-o", "Relay1.conf.default.gain:10"}));
  ASSERT_TRUE(manager->activateManager());
  ASSERT_EQ(manager->getComponents().size(), 2u);
  for (RTC::RTObject_impl* relay : manager->getComponents())
    EXPECT_EQ(relay->getExecutionContext().state(), RTC::ACTIVE_STATE) << relay->getInstanceName();

  RelayChain chain(*manager);
  EXPECT_EQ(chain.pass(7), std::vector<long>{70});
}

TEST(ModuleLoading, ActivationGoesOnPastWhatFailsAndReportsIt)
{
  ManagerSession manager(
      with(steppedModuleOptions(), {"-o", "manager.modules.preload:NoSuchModule,Relay", "-o",
                                    "manager.components.precreate:Relay,Unknown,Relay", "-o",
                                    "manager.components.preconnect:Relay0.out-Relay1.in", "-o",
                                    "manager.components.preactivation:Ghost,Relay1"}));
  ::testing::internal::CaptureStderr();
  // activateManager answers false when any step fails, yet carries on: the bad module, the unknown
  // type, the connection written with '-' and the missing Ghost are each reported, and Relay1,
  // listed after Ghost, is still activated.
  EXPECT_FALSE(manager->activateManager());
  const std::string messages = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(messages.find("cannot load module NoSuchModule"), std::string::npos) << messages;
  EXPECT_NE(messages.find("no component type Unknown"), std::string::npos) << messages;
  EXPECT_NE(messages.find("'Relay0.out-Relay1.in' is not writer.port^reader.port"),
            std::string::npos)
      << messages;
  EXPECT_NE(messages.find("cannot activate Ghost"), std::string::npos) << messages;

  ASSERT_NE(manager->getComponent("Relay1"), nullptr);
  EXPECT_EQ(manager->getComponent("Relay1")->getExecutionContext().state(), RTC::ACTIVE_STATE);
}

TEST(ModuleLoading, EnforcesMaxInstanceAndRefusesUnknownTypes)
{
  ManagerSession manager(steppedModuleOptions());
  ASSERT_TRUE(manager->load("Relay"));
  ASSERT_NE(manager->createComponent("Relay"), nullptr);
  // The instance_name part sets the instance name in place of the numbered one.
  RTC::RTObject_impl* second = manager->createComponent("Relay?instance_name=second");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->getInstanceName(), "second");

  // The profile allows two instances: a third is refused whether or not it is given a name, as are
  // an unknown type and an empty one, and the count stays at 2.
  EXPECT_EQ(manager->createComponent("Relay"), nullptr);
  EXPECT_EQ(manager->createComponent("Relay?instance_name=third"), nullptr);
  EXPECT_EQ(manager->createComponent("Unknown"), nullptr);
  EXPECT_EQ(manager->createComponent(""), nullptr);
  EXPECT_EQ(manager->getComponents().size(), 2u);

  // Deleting one frees its place.
  manager->deleteComponent(second);
  EXPECT_NE(manager->createComponent("Relay"), nullptr);
}

TEST(ModuleLoading, RefusesASecondComponentOfTheSameName)
{
  ManagerSession manager(steppedModuleOptions());
  ASSERT_TRUE(manager->load("Relay"));
  // A name already in use is refused even under the instance limit, and nothing is added.
  ASSERT_NE(manager->createComponent("Relay?instance_name=twin"), nullptr);
  EXPECT_EQ(manager->createComponent("Relay?instance_name=twin"), nullptr);
  EXPECT_EQ(manager->getComponents().size(), 1u);
}

TEST(ModuleLoading, LoadsAModuleByItsPath)
{
  ManagerSession manager({"-o", "exec_cxt.periodic.type:StepExecutionContext"});
  // A path is loaded as given, without searching a load path.
  EXPECT_TRUE(manager->load(BIN_DIR "/Relay.so"));
  EXPECT_NE(manager->createComponent("Relay"), nullptr);
}

TEST(ModuleLoading, SaysWhyAModuleCannotBeLoaded)
{
  ScratchDir dir;
  dir.write("Broken.so", "not a shared library\n");
  // The load path lists the scratch directory, then BIN_DIR, separated by a comma. Broken.so is
  // found in the first but is not a shared library, so its message names the file; the initialiser
  // looked for is the module name followed by Init.
  ManagerSession manager({"-o", "manager.modules.load_path:" + dir.path() + "," BIN_DIR});
  const std::vector<std::pair<std::string, std::string>> table{
      {"NoSuchModule", "rtm: cannot load module NoSuchModule: not found"},
      {"Broken", "rtm: cannot load module Broken: " + dir.path() + "/Broken.so"},
      {"NoInit", "rtm: module NoInit has no initialiser NoInitInit"},
      {dir.path() + "/Missing.so", "cannot load module " + dir.path() + "/Missing.so"},
  };
  for (const auto& row : table)
  {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(manager->load(row.first)) << row.first;
    const std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find(row.second), std::string::npos) << messages;
  }
  // No failed load leaves a component behind.
  EXPECT_TRUE(manager->getComponents().empty());
}

TEST(ModuleLoading, ConnectRefusesPortsThatAreNotThereOrDoNotFit)
{
  ManagerSession manager(steppedModuleOptions());
  ASSERT_TRUE(manager->load("Relay"));
  ASSERT_NE(manager->createComponent("Relay"), nullptr);
  ASSERT_NE(manager->createComponent("Relay"), nullptr);
  // Each row gives writer, reader and the expected message; "Relay1." with nothing after the dot
  // counts as malformed, the same as a name with no dot.
  const std::vector<std::vector<std::string>> table{
      {"Relay0out", "Relay1.in", "ports are named instance.port"},
      {"Ghost.out", "Relay1.in", "no component Ghost"},
      {"Relay0.in", "Relay1.in", "Relay0 has no out-port in"},
      {"Relay0.out", "Relay1.out", "Relay1 has no in-port out"},
      {"Relay0.out", "Relay1.", "ports are named instance.port"},
  };
  for (const std::vector<std::string>& row : table)
  {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(manager->connect(row[0], row[1])) << row[0] << " " << row[1];
    const std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find(row[2]), std::string::npos) << messages;
  }
  // A refused connect leaves no connection on any port of either relay.
  for (RTC::RTObject_impl* relay : manager->getComponents())
  {
    for (RTC::PortBase* port : relay->getPorts())
      EXPECT_TRUE(port->connections().empty()) << port->fullName();
  }
}
}  // namespace
