// The value_confirm component class: profile, ports, configuration and the
// switch of its typed ports at activation.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "DialogueRig.h"

namespace
{
using testing_support::ComponentHarness;

// This returns the port names in the order in which the component registered them.
std::vector<std::string> portNames(RTC::RTObject_impl& component)
{
  std::vector<std::string> names;
  for (RTC::PortBase* port : component.getPorts())
    names.push_back(port->getName());
  return names;
}

TEST(ValueConfirmComponent, ProfileFollowsTheComponentTemplate)
{
  // The keys are compared in order, not just as a set, so the profile's entries must keep this
  // sequence.
  const std::vector<std::pair<std::string, std::string>> expected{
      {"implementation_id", "value_confirm"},
      {"type_name", "value_confirm"},
      {"description", "checker"},
      {"version", "1.0.0"},
      {"vendor", "Ostrivane"},
      {"category", "checker"},
      {"activity_type", "PERIODIC"},
      {"kind", "DataFlowComponent"},
      {"max_instance", "5"},
      {"language", "C++"},
      {"lang_type", "compile"},
      {"conf.default.port_type", "TimedLong"},
      {"conf.default.max_value", "1000.0"},
      {"conf.default.min_value", "0.0"},
      {"conf.default.check_function_on_off", "true"},
      {"conf.default.check_timeout_ms", "15000"},
      {"conf.__widget__.port_type", "radio"},
      {"conf.__widget__.max_value", "text"},
      {"conf.__widget__.min_value", "text"},
      {"conf.__widget__.check_function_on_off", "radio"},
      {"conf.__widget__.check_timeout_ms", "text"},
      {"conf.__constraints__.port_type",
       "(TimedLong,TimedShort,TimedDouble,TimedFloat,TimedBoolean,TimedULong,TimedUShort)"},
      {"conf.__constraints__.check_function_on_off", "(true,false)"}};
  ComponentHarness h(value_confirmInit, "value_confirm");
  ASSERT_NE(h.component(), nullptr);
  const coil::Properties& profile = h.component()->getProperties();
  // The manager adds the instance name after the profile's own entries.
  const std::vector<std::string>& keys = profile.propertyNames();
  ASSERT_EQ(keys.size(), expected.size() + 1);
  for (size_t i = 0; i < expected.size(); ++i)
  {
    EXPECT_EQ(keys[i], expected[i].first);
    EXPECT_EQ(profile.getProperty(expected[i].first), expected[i].second);
  }
}

TEST(ValueConfirmComponent, AManagerMakesAtMostFiveInstances)
{
  ComponentHarness h(value_confirmInit, "value_confirm");
  ASSERT_NE(h.component(), nullptr);
  // The harness already made the first instance, so numbers 2 to 5 must succeed and the sixth must
  // fail.
  for (int i = 2; i <= 5; ++i)
    EXPECT_NE(h.manager().createComponent("value_confirm"), nullptr) << i;
  EXPECT_EQ(h.manager().createComponent("value_confirm"), nullptr);
}

TEST(ValueConfirmComponent, InitialisationRegistersTheFixedPortsThenTheTimedLongOnes)
{
  ComponentHarness h(value_confirmInit, "value_confirm");
  EXPECT_EQ(portNames(*h.component()),
            (std::vector<std::string>{"answer", "answer_result", "reference_voice",
                                      "reference_value", "TimedLong_in", "TimedLong_out"}));
  EXPECT_EQ(h.inPort("answer").dataType(), "IDL:RTC/TimedBoolean:1.0");
  EXPECT_EQ(h.outPort("answer_result").dataType(), "IDL:RTC/TimedBoolean:1.0");
  EXPECT_EQ(h.outPort("reference_voice").dataType(), "IDL:RTC/TimedString:1.0");
  EXPECT_EQ(h.outPort("reference_value").dataType(), "IDL:RTC/TimedDouble:1.0");
  EXPECT_EQ(h.inPort("TimedLong_in").dataType(), "IDL:RTC/TimedLong:1.0");
  EXPECT_EQ(h.outPort("TimedLong_out").dataType(), "IDL:RTC/TimedLong:1.0");
}

TEST(ValueConfirmComponent, AnActivationWithTheSameTypeKeepsThePortsAndTheirConnections)
{
  ComponentHarness h(value_confirmInit, "value_confirm");
  // The addresses are kept so that, after activation, the test can check that the same port
  // objects remain and not new ones with the same names.
  RTC::InPortBase* in = &h.inPort("TimedLong_in");
  RTC::OutPortBase* out = &h.outPort("TimedLong_out");
  Sender<RTC::TimedLong> sender(*in);
  Receiver<RTC::TimedLong> receiver(*out);
  ASSERT_EQ(h.activate(), RTC::RTC_OK);
  EXPECT_EQ(&h.inPort("TimedLong_in"), in);
  EXPECT_EQ(&h.outPort("TimedLong_out"), out);
  EXPECT_TRUE(sender.isConnected());
  EXPECT_TRUE(receiver.isConnected());
}

TEST(ValueConfirmComponent, AConfiguredTypeReplacesTheTimedLongPortsAtTheFirstActivation)
{
  ComponentHarness h(value_confirmInit, "value_confirm", {configured("port_type:TimedFloat")});
  // These ends are connected to the TimedLong ports, which activation should remove; their lost
  // connections show that the removal took place.
  Sender<RTC::TimedLong> sender(h.inPort("TimedLong_in"));
  Receiver<RTC::TimedLong> receiver(h.outPort("TimedLong_out"));
  EXPECT_EQ(h.component()->getInPort("TimedFloat_in"), nullptr);

  ASSERT_EQ(h.activate(), RTC::RTC_OK);
  EXPECT_FALSE(sender.isConnected());
  EXPECT_FALSE(receiver.isConnected());
  EXPECT_EQ(portNames(*h.component()),
            (std::vector<std::string>{"answer", "answer_result", "reference_voice",
                                      "reference_value", "TimedFloat_in", "TimedFloat_out"}));
}

TEST(ValueConfirmComponent, ATypeChangedWhileActiveWaitsForTheNextActivation)
{
  ComponentHarness h(value_confirmInit, "value_confirm");
  ASSERT_EQ(h.activate(), RTC::RTC_OK);
  // The change is made while the component is active, and a tick runs, but the ports stay as they
  // were.
  h.configure("port_type", "TimedShort");
  h.tick();
  EXPECT_NE(h.component()->getInPort("TimedLong_in"), nullptr);
  EXPECT_EQ(h.component()->getInPort("TimedShort_in"), nullptr);

  ASSERT_EQ(h.deactivate(), RTC::RTC_OK);
  // Deactivation leaves the ports alone; only the next activation switches them.
  EXPECT_NE(h.component()->getInPort("TimedLong_in"), nullptr);
  ASSERT_EQ(h.activate(), RTC::RTC_OK);
  EXPECT_EQ(h.component()->getInPort("TimedLong_in"), nullptr);
  EXPECT_NE(h.component()->getInPort("TimedShort_in"), nullptr);
  EXPECT_NE(h.component()->getOutPort("TimedShort_out"), nullptr);
}

TEST(ValueConfirmComponent, ConfirmationIsSwitchedByExactlyTrueFalseOneOrZero)
{
  // A zero time-out keeps each confirmation from waiting, so every tick ends at once and its
  // writes can be read straight away.
  DialogueRig<RTC::TimedLong> rig("TimedLong", {"check_timeout_ms:0"});
  const auto expectSwitch = [&rig](const char* text, bool asks) {
    SCOPED_TRACE(std::string("\"") + text + "\"");
    rig.harness.configure("check_function_on_off", text);
    rig.value.send(timed<RTC::TimedLong>(5));
    rig.tick();
    const std::vector<std::string> asked{"reference_voice", "reference_value"};
    const std::vector<std::string> forwarded{"TimedLong_out"};
    // When the switch is on, only the question is written (voice, then value); when it is off,
    // only the forwarded value is written.
    EXPECT_EQ(rig.order.take(), asks ? asked : forwarded);
  };
  expectSwitch("false", false);
  expectSwitch("true", true);
  expectSwitch("0", false);
  expectSwitch("1", true);
  // Each text the switch does not take follows one that turned it off, to
  // show that it gives the default rather than keeping the old value.
  for (const char* text : {"TRUE", "False", "yes", "", "2", "00", "0.0", "+0", " false", "false ",
                           " false ", "\tfalse", "false\n", " 0", "0 "})
  {
    expectSwitch("false", false);
    expectSwitch(text, true);
  }
}

TEST(ValueConfirmComponent, ATimeOutThatIsNoNumberGivesTheDefault)
{
  // The value "soon" is not a number, so the wait should take as many pauses as the profile's
  // default of 15000 ms gives.
  DialogueRig<RTC::TimedLong> rig("TimedLong", {"check_timeout_ms:soon"});
  rig.value.send(timed<RTC::TimedLong>(5));
  rig.tick();
  EXPECT_EQ(rig.surroundings->takePauses(), 151);
}

TEST(ValueConfirmComponent, AnUnknownTypeNameRefusesTheActivationAndKeepsThePorts)
{
  ComponentHarness h(value_confirmInit, "value_confirm");
  Sender<RTC::TimedLong> sender(h.inPort("TimedLong_in"));
  Receiver<RTC::TimedLong> receiver(h.outPort("TimedLong_out"));
  // Each name is near a valid one or names a timed type that is not among the seven.
  for (const char* name : {"timedlong", "TimedLong ", "Long", "", "TimedString"})
  {
    SCOPED_TRACE(std::string("\"") + name + "\"");
    h.configure("port_type", name);
    EXPECT_EQ(h.activate(), RTC::RTC_ERROR);
    // A failed activation leaves the component in the error state, and reset brings it back to
    // inactive so the next name can be tried.
    EXPECT_EQ(h.state(), RTC::ERROR_STATE);
    EXPECT_TRUE(sender.isConnected());
    EXPECT_TRUE(receiver.isConnected());
    EXPECT_EQ(h.component()->getPorts().size(), 6u);
    ASSERT_EQ(h.reset(), RTC::RTC_OK);
  }
  h.configure("port_type", "TimedShort");
  EXPECT_EQ(h.activate(), RTC::RTC_OK);
  EXPECT_NE(h.component()->getInPort("TimedShort_in"), nullptr);
  EXPECT_NE(h.component()->getOutPort("TimedShort_out"), nullptr);
}

TEST(ValueConfirmComponent, AFailedRemovalOnTheInSideChangesNeitherSide)
{
  ComponentHarness h(value_confirmInit, "value_confirm");
  RTC::InPortBase& in = h.inPort("TimedLong_in");
  Receiver<RTC::TimedLong> receiver(h.outPort("TimedLong_out"));
  // Taken out behind the component's back: its own removal must fail.
  ASSERT_TRUE(h.component()->removeInPort(in));
  h.configure("port_type", "TimedShort");

  // The second attempt shows that a failed switch leaves nothing half-done that would change how a
  // retry goes.
  for (int attempt = 1; attempt <= 2; ++attempt)
  {
    SCOPED_TRACE(attempt);
    EXPECT_EQ(h.activate(), RTC::RTC_ERROR);
    // Because the in side could not be removed, neither new port is added, and the old out-port
    // keeps its connection.
    EXPECT_EQ(h.component()->getInPort("TimedShort_in"), nullptr);
    EXPECT_EQ(h.component()->getOutPort("TimedShort_out"), nullptr);
    EXPECT_TRUE(receiver.isConnected());
    ASSERT_EQ(h.reset(), RTC::RTC_OK);
  }
}

TEST(ValueConfirmComponent, AFailedRemovalOnTheOutSideNeverLetsMixedTypesRun)
{
  ComponentHarness h(value_confirmInit, "value_confirm");
  ASSERT_TRUE(h.component()->removeOutPort(h.outPort("TimedLong_out")));
  h.configure("port_type", "TimedShort");
  // Here the in side has already switched to TimedShort, but the out side, with no TimedLong_out
  // to remove, gets no TimedShort_out.
  EXPECT_EQ(h.activate(), RTC::RTC_ERROR);
  EXPECT_NE(h.component()->getInPort("TimedShort_in"), nullptr);
  EXPECT_EQ(h.component()->getOutPort("TimedShort_out"), nullptr);

  // With the in side on TimedShort and the out side on TimedLong the
  // component stays out of the active state, so no value is handled.
  Sender<RTC::TimedShort> sender(h.inPort("TimedShort_in"));
  sender.send(timed<RTC::TimedShort>(CORBA::Short{5}));
  testing::internal::CaptureStdout();
  h.tick();
  // No output from the tick shows that the value was not handled while the component is in the
  // error state.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_EQ(h.reset(), RTC::RTC_OK);
  // The mixed state survives a reset, so each later activation is refused too.
  EXPECT_EQ(h.activate(), RTC::RTC_ERROR);
  EXPECT_EQ(h.state(), RTC::ERROR_STATE);
}

TEST(ValueConfirmComponent, PortsThatCouldNotBeAddedAreAddedByALaterActivation)
{
  ComponentHarness h(
      value_confirmInit, "value_confirm",
      {configured("port_type:TimedDouble"), configured("check_function_on_off:false")});
  // Another port already holds the name the component needs.
  RTC::TimedDouble squatterData{};
  // This port must outlive its registration; it is removed again before the test ends.
  RTC::InPort<RTC::TimedDouble> squatter("TimedDouble_in", squatterData);
  ASSERT_TRUE(h.component()->addInPort("TimedDouble_in", squatter));

  // The TimedLong in-port has already been removed when the add fails, while the TimedLong
  // out-port is still there.
  EXPECT_EQ(h.activate(), RTC::RTC_ERROR);
  EXPECT_EQ(h.component()->getInPort("TimedDouble_in"), &squatter);
  EXPECT_EQ(h.component()->getInPort("TimedLong_in"), nullptr);
  EXPECT_NE(h.component()->getOutPort("TimedLong_out"), nullptr);

  ASSERT_EQ(h.reset(), RTC::RTC_OK);
  ASSERT_TRUE(h.component()->removeInPort(squatter));
  // With the name free again, an activation after reset adds both TimedDouble ports.
  ASSERT_EQ(h.activate(), RTC::RTC_OK);
  EXPECT_EQ(portNames(*h.component()),
            (std::vector<std::string>{"answer", "answer_result", "reference_voice",
                                      "reference_value", "TimedDouble_in", "TimedDouble_out"}));

  Sender<RTC::TimedDouble> sender(h.inPort("TimedDouble_in"));
  Receiver<RTC::TimedDouble> receiver(h.outPort("TimedDouble_out"));
  sender.send(timed<RTC::TimedDouble>(2.5));
  testing::internal::CaptureStdout();
  // Confirmation is off, so the tick forwards 2.5 directly, and its console output is captured
  // only to keep it out of the test log.
  h.tick();
  testing::internal::GetCapturedStdout();
  const std::vector<RTC::TimedDouble> forwarded = receiver.takeAll();
  ASSERT_EQ(forwarded.size(), 1u);
  EXPECT_EQ(forwarded[0].data, 2.5);
}
}  // namespace
