// The life of a component under its execution context: Created, Inactive,
// Active and Error, the callbacks each step runs and in which order, and
// state changes that wait for a cycle in flight.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ComponentHarness.h"
#include "Eventually.h"
#include "Relay.h"

namespace
{
using middleware_test::eventually;
using testing_support::ComponentHarness;
using Journal = std::vector<std::string>;

// A hosted Relay, with the journal started afresh just before its creation.
std::unique_ptr<ComponentHarness> hostRelay(std::vector<std::string> overrides = {})
{
  // The journal is cleared before the harness is built, so onInitialize, which runs during
  // construction, is its first entry.
  Relay::clearJournal();
  return std::make_unique<ComponentHarness>(RelayInit, "Relay", std::move(overrides));
}

TEST(StateMachine, AContextGoesFromCreatedToInactiveAndBack)
{
  Relay relay(nullptr);
  ASSERT_TRUE(relay.initialize(coil::Properties()));
  // The journal is cleared after the hand-made initialize, so onInitialize does not appear below.
  Relay::clearJournal();
  RTC::ExecutionContext context(relay, 100, true);
  EXPECT_EQ(context.state(), RTC::CREATED_STATE);
  // A context in the Created state refuses activation and stays where it is.
  EXPECT_EQ(context.activate(), RTC::PRECONDITION_NOT_MET);
  EXPECT_EQ(context.state(), RTC::CREATED_STATE);

  context.start();
  EXPECT_EQ(context.state(), RTC::INACTIVE_STATE);
  ASSERT_EQ(context.activate(), RTC::RTC_OK);
  EXPECT_EQ(context.state(), RTC::ACTIVE_STATE);
  // One tick while active runs onExecute and then onStateUpdate.
  context.tick();
  // Stopping an active context deactivates it before shutting down, and it goes back to Created.
  // The tick after that adds nothing to the journal.
  context.stop();
  EXPECT_EQ(context.state(), RTC::CREATED_STATE);
  context.tick();
  EXPECT_EQ(Relay::journal(), (Journal{"onStartup", "onActivated", "onExecute", "onStateUpdate",
                                       "onDeactivated", "onShutdown"}));
}

TEST(StateMachine, CallbacksRunInTheMiddlewaresOrderOverAWholeLife)
{
  {
    auto h = hostRelay();
    EXPECT_EQ(h->state(), RTC::INACTIVE_STATE);
    h->tick();  // nothing runs while inactive
    ASSERT_EQ(h->activate(), RTC::RTC_OK);
    EXPECT_EQ(h->state(), RTC::ACTIVE_STATE);
    // Two cycles, each recording onExecute and then onStateUpdate.
    h->tick(2);
    ASSERT_EQ(h->deactivate(), RTC::RTC_OK);
    EXPECT_EQ(h->state(), RTC::INACTIVE_STATE);
    // The component is left active when h is destroyed, so teardown records onDeactivated before
    // onShutdown and onFinalize.
    ASSERT_EQ(h->activate(), RTC::RTC_OK);
  }
  // Shut down while active.
  EXPECT_EQ(Relay::journal(),
            (Journal{"onInitialize", "onStartup", "onActivated", "onExecute", "onStateUpdate",
                     "onExecute", "onStateUpdate", "onDeactivated", "onActivated", "onDeactivated",
                     "onShutdown", "onFinalize"}));
}

struct Fault
{
  const char* kind;
  const char* message;  // on standard error
};

TEST(StateMachine, AFailedCycleLeadsToErrorUntilReset)
{
  // Three ways for onExecute to fail, chosen through the "fault" configuration. Each must lead to
  // the Error state and write its row's message to standard error.
  const std::vector<Fault> table{
      {"error",
       "Relay0: onExecute gave RTC_ERROR; the component is in the error state until reset"},
      {"std", "Relay0: onExecute threw: Relay: requested fault"},
      {"corba", "Relay0: onExecute threw CORBA::BAD_PARAM"},
  };
  for (const Fault& row : table)
  {
    auto h = hostRelay();
    ASSERT_EQ(h->activate(), RTC::RTC_OK);
    ASSERT_TRUE(h->configure("fault", row.kind));
    // The journal is cleared after activation and configuration, so it starts with the failing
    // cycle.
    Relay::clearJournal();
    ::testing::internal::CaptureStderr();
    h->tick();
    const std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find(row.message), std::string::npos) << messages;
    EXPECT_EQ(h->state(), RTC::ERROR_STATE) << row.kind;

    // The failing cycle recorded onExecute and onAborting. In Error, each of the three further
    // ticks runs only onError.
    h->tick(3);
    EXPECT_EQ(Relay::journal(),
              (Journal{"onExecute", "onAborting", "onError", "onError", "onError"}))
        << row.kind;

    // The fault is set back to none before the reset; otherwise the first cycle after reactivation
    // would fail again.
    ASSERT_TRUE(h->configure("fault", "none"));
    Relay::clearJournal();
    // Reset leads from Error to Inactive and runs onReset. Cycles run again only after a new
    // activation.
    EXPECT_EQ(h->reset(), RTC::RTC_OK) << row.kind;
    EXPECT_EQ(h->state(), RTC::INACTIVE_STATE) << row.kind;
    ASSERT_EQ(h->activate(), RTC::RTC_OK);
    h->tick();
    EXPECT_EQ(h->state(), RTC::ACTIVE_STATE) << row.kind;
    EXPECT_EQ(Relay::journal(), (Journal{"onReset", "onActivated", "onExecute", "onStateUpdate"}))
        << row.kind;
  }
}

struct Misfit
{
  RTC::LifeCycleState state;
  const char* request;
  std::function<RTC::ReturnCode_t(ComponentHarness&)> send;
};

// Brings a freshly hosted, inactive Relay to state: Active by activating it, Error by activating
// and then running one failing cycle. A failed ASSERT leaves only reach, and the caller's checks
// then show the wrong state.
void reach(ComponentHarness& h, RTC::LifeCycleState state)
{
  if (state != RTC::INACTIVE_STATE)
  {
    ASSERT_EQ(h.activate(), RTC::RTC_OK);
  }
  if (state == RTC::ERROR_STATE)
  {
    ASSERT_TRUE(h.configure("fault", "error"));
    h.tick();
  }
  ASSERT_EQ(h.state(), state);
}

TEST(StateMachine, ARequestThatDoesNotFitTheStateChangesNothing)
{
  auto activate = [](ComponentHarness& h) { return h.activate(); };
  auto deactivate = [](ComponentHarness& h) { return h.deactivate(); };
  auto reset = [](ComponentHarness& h) { return h.reset(); };
  // Each row is a request that does not fit its state. It must return PRECONDITION_NOT_MET, leave
  // the state as it was and run no callback.
  const std::vector<Misfit> table{
      {RTC::INACTIVE_STATE, "deactivate", deactivate}, {RTC::INACTIVE_STATE, "reset", reset},
      {RTC::ACTIVE_STATE, "activate", activate},       {RTC::ACTIVE_STATE, "reset", reset},
      {RTC::ERROR_STATE, "activate", activate},        {RTC::ERROR_STATE, "deactivate", deactivate},
  };
  for (const Misfit& row : table)
  {
    auto h = hostRelay();
    reach(*h, row.state);
    // The journal is cleared after reach, so only callbacks run by the refused request would
    // appear.
    Relay::clearJournal();
    EXPECT_EQ(row.send(*h), RTC::PRECONDITION_NOT_MET) << row.request << " in " << row.state;
    EXPECT_EQ(h->state(), row.state) << row.request << " in " << row.state;
    EXPECT_TRUE(Relay::journal().empty()) << row.request << " in " << row.state;
  }
}

struct Stop
{
  const char* how;
  std::function<void(ComponentHarness&)> stop;
  Journal after;  // what the journal holds from the cycle in flight on
};

TEST(StateMachine, StoppingWaitsForTheCycleInFlight)
{
  const std::vector<Stop> table{
      {"deactivation",
       [](ComponentHarness& h) { EXPECT_EQ(h.deactivate(), RTC::RTC_OK); },
       {"onExecute", "onStateUpdate", "onDeactivated"}},
      {"shutdown",
       [](ComponentHarness&) { RTC::Manager::terminate(); },
       {"onExecute", "onStateUpdate", "onDeactivated", "onShutdown", "onFinalize"}},
  };
  for (const Stop& row : table)
  {
    // A thread of its own and cycles of 100 ms.
    auto h = hostRelay(
        {"exec_cxt.periodic.type:PeriodicExecutionContext", "Relay.conf.default.pause_ms:100"});
    auto& relay = dynamic_cast<Relay&>(*h->component());
    ASSERT_EQ(h->activate(), RTC::RTC_OK);
    // The stop request arrives while a cycle is under way. The expected journals show that cycle's
    // onExecute and onStateUpdate finishing before onDeactivated.
    ASSERT_TRUE(eventually([&relay] { return relay.insideCycle(); }));
    Relay::clearJournal();
    row.stop(*h);
    EXPECT_EQ(Relay::journal(), row.after) << row.how;
  }
}

TEST(StateMachine, RunManagerReturnsOnShutdownHavingFinalisedEveryComponent)
{
  auto h = hostRelay();
  ASSERT_EQ(h->activate(), RTC::RTC_OK);
  // shutdown is called from another thread because runManager(false) blocks this one until
  // shutdown is requested.
  std::thread requester([&h] { h->manager().shutdown(); });
  h->manager().runManager(false);
  requester.join();
  EXPECT_TRUE(h->manager().getComponents().empty());
  // The component was active at shutdown, so deactivation comes before onShutdown and onFinalize.
  EXPECT_EQ(Relay::journal(), (Journal{"onInitialize", "onStartup", "onActivated", "onDeactivated",
                                       "onShutdown", "onFinalize"}));
}
}  // namespace
