// The typed ports of the seven timed types: their names, their building and
// removal, and how their values are read and passed on.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "DialogueRig.h"

namespace
{
// The seven names that port_type accepts, in the same order as the profile's constraint; tests
// loop over them to check that no other type's ports are present.
const std::vector<std::string> kTypeNames{"TimedLong",    "TimedShort", "TimedDouble", "TimedFloat",
                                          "TimedBoolean", "TimedULong", "TimedUShort"};

// Only declared: every timed type used below needs its own specialisation, so a type without one
// fails to compile.
template <class T>
struct Typed;

// For each type: its name, and received data with the double it stands for.
template <>
struct Typed<RTC::TimedLong>
{
  static constexpr const char* name = "TimedLong";
  static std::vector<std::pair<CORBA::Long, double>> values()
  {
    // The lowest value is written as -2147483647 - 1 because the literal 2147483648 does not fit
    // in an int; every 32-bit integer is exact in a double, so each expected double equals its
    // data.
    return {{-2147483647 - 1, -2147483648.0}, {2147483647, 2147483647.0}, {-1, -1.0}};
  }
};
template <>
struct Typed<RTC::TimedShort>
{
  static constexpr const char* name = "TimedShort";
  static std::vector<std::pair<CORBA::Short, double>> values()
  {
    return {{-32768, -32768.0}, {32767, 32767.0}, {-1, -1.0}};
  }
};
template <>
struct Typed<RTC::TimedDouble>
{
  static constexpr const char* name = "TimedDouble";
  static std::vector<std::pair<CORBA::Double, double>> values()
  {
    // These are the largest finite double, the negative of the smallest subnormal one, and 0.1; a
    // double needs no conversion, so each should arrive unchanged.
    return {{1.7976931348623157e308, 1.7976931348623157e308}, {-4.9e-324, -4.9e-324}, {0.1, 0.1}};
  }
};
template <>
struct Typed<RTC::TimedFloat>
{
  static constexpr const char* name = "TimedFloat";
  static std::vector<std::pair<CORBA::Float, double>> values()
  {
    // The expected doubles are the exact values of the floats once widened: 0.1f becomes
    // 0.10000000149011612, so comparing it with 0.1 would fail.
    return {{0.1f, 0.10000000149011612}, {3.40282347e38f, 3.4028234663852886e38}, {-1.0f, -1.0}};
  }
};
template <>
struct Typed<RTC::TimedBoolean>
{
  static constexpr const char* name = "TimedBoolean";
  static std::vector<std::pair<CORBA::Boolean, double>> values()
  {
    // false stands for 0.0 and true for 1.0.
    return {{false, 0.0}, {true, 1.0}};
  }
};
template <>
struct Typed<RTC::TimedULong>
{
  static constexpr const char* name = "TimedULong";
  static std::vector<std::pair<CORBA::ULong, double>> values()
  {
    // 2147483648u lies above the signed 32-bit range, so it keeps its value only if it is widened
    // as an unsigned number.
    return {{4294967295u, 4294967295.0}, {0u, 0.0}, {2147483648u, 2147483648.0}};
  }
};
template <>
struct Typed<RTC::TimedUShort>
{
  static constexpr const char* name = "TimedUShort";
  static std::vector<std::pair<CORBA::UShort, double>> values()
  {
    return {{65535, 65535.0}, {0, 0.0}};
  }
};

template <class T>
class TypedPortTest : public ::testing::Test
{
protected:
  // Each typed test reads its port-name prefix from the Typed specialisation of its parameter.
  const std::string name = Typed<T>::name;
};

using TimedTypes =
    ::testing::Types<RTC::TimedLong, RTC::TimedShort, RTC::TimedDouble, RTC::TimedFloat,
                     RTC::TimedBoolean, RTC::TimedULong, RTC::TimedUShort>;
TYPED_TEST_SUITE(TypedPortTest, TimedTypes);

TYPED_TEST(TypedPortTest, ActivationRegistersThePortsOfTheConfiguredTypeOnly)
{
  // The harness gets only the type override, and the ports are checked after activation, because
  // activation is the step that switches the typed ports.
  testing_support::ComponentHarness h(value_confirmInit, "value_confirm",
                                      {configured("port_type:" + this->name)});
  ASSERT_EQ(h.activate(), RTC::RTC_OK);
  // This is the repository id that both typed ports must report, for example
  // IDL:RTC/TimedShort:1.0 for TimedShort.
  const std::string typeId = "IDL:RTC/" + this->name + ":1.0";
  for (const std::string& other : kTypeNames)
  {
    SCOPED_TRACE(other);
    // This local bool hides the configured() helper for the rest of the loop body.
    const bool configured = other == this->name;
    EXPECT_EQ(h.component()->getInPort(other + "_in") != nullptr, configured);
    EXPECT_EQ(h.component()->getOutPort(other + "_out") != nullptr, configured);
  }
  EXPECT_EQ(h.inPort(this->name + "_in").dataType(), typeId);
  EXPECT_EQ(h.outPort(this->name + "_out").dataType(), typeId);
}

TYPED_TEST(TypedPortTest, TheValueIsTakenAsAnExactDouble)
{
  // An unbounded range means no value in the table can be turned away as out of range.
  DialogueRig<TypeParam> rig(this->name, {"min_value:-inf", "max_value:inf"});
  ASSERT_EQ(rig.activation, RTC::RTC_OK);
  for (const auto& [data, expected] : Typed<TypeParam>::values())
  {
    SCOPED_TRACE(expected);
    // A yes is queued ahead of each value, so the confirmation that the value starts finds its
    // answer, and the value is passed on in the same tick.
    rig.answer.send(timed<RTC::TimedBoolean>(true));
    rig.value.send(timed<TypeParam>(data));
    rig.tick();
    const std::vector<RTC::TimedDouble> reference = rig.reference.takeAll();
    ASSERT_EQ(reference.size(), 1u);
    // The comparison is exact, with no tolerance, so any rounding on the way to a double fails the
    // test.
    EXPECT_EQ(reference[0].data, expected);
    const std::vector<TypeParam> forwarded = rig.forwarded.takeAll();
    ASSERT_EQ(forwarded.size(), 1u);
    EXPECT_EQ(forwarded[0].data, data);
  }
}

TYPED_TEST(TypedPortTest, OnlyATimedLongKeepsItsTimeStamp)
{
  // With confirmation off, the value goes straight to the out-port without any dialogue.
  DialogueRig<TypeParam> rig(this->name,
                             {"min_value:-inf", "max_value:inf", "check_function_on_off:false"});
  const auto data = Typed<TypeParam>::values().front().first;
  // The stamp 7 s, 8 ns can be told apart from the zero stamp that a fresh record carries.
  rig.value.send(timed<TypeParam>(data, 7, 8));
  rig.tick();
  const std::vector<TypeParam> forwarded = rig.forwarded.takeAll();
  ASSERT_EQ(forwarded.size(), 1u);
  EXPECT_EQ(forwarded[0].data, data);
  const bool keepsStamp = this->name == "TimedLong";
  EXPECT_EQ(forwarded[0].tm.sec, keepsStamp ? 7u : 0u);
  EXPECT_EQ(forwarded[0].tm.nsec, keepsStamp ? 8u : 0u);
}

class SwitchboardTest : public ::testing::Test
{
protected:
  testing_support::ComponentHarness h{value_confirmInit, "value_confirm"};
  // A reference dynamic_cast throws std::bad_cast if the harness built anything other than a
  // value_confirm.
  value_confirm& component = dynamic_cast<value_confirm&>(*h.component());
};

TEST_F(SwitchboardTest, EachTypeIsAddedAndRemovedByItsName)
{
  for (const std::string& type : kTypeNames)
  {
    SCOPED_TRACE(type);
    // Initialisation already registered the TimedLong ports, so only the other six types are added
    // here; each turn removes its own pair again before the next one begins.
    if (type != "TimedLong")
    {
      EXPECT_TRUE(component.addInPortByType(type));
      EXPECT_TRUE(component.addOutPortByType(type));
    }
    // The getters write their out-argument, so starting from null shows that a port was really
    // found.
    RTC::InPortBase* in = nullptr;
    RTC::OutPortBase* out = nullptr;
    component.getInPortByType(type, in);
    component.getOutPortByType(type, out);
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(h.component()->getInPort(type + "_in"), in);
    EXPECT_EQ(h.component()->getOutPort(type + "_out"), out);

    EXPECT_TRUE(component.removeInPortByType(type));
    EXPECT_TRUE(component.removeOutPortByType(type));
    EXPECT_EQ(h.component()->getInPort(type + "_in"), nullptr);
    EXPECT_EQ(h.component()->getOutPort(type + "_out"), nullptr);
    component.getInPortByType(type, in);
    component.getOutPortByType(type, out);
    EXPECT_EQ(in, nullptr);
    EXPECT_EQ(out, nullptr);
    // A second removal of ports that are already gone returns false.
    EXPECT_FALSE(component.removeInPortByType(type));
    EXPECT_FALSE(component.removeOutPortByType(type));
  }
}

TEST_F(SwitchboardTest, APortInPlaceIsNeitherReplacedNorDoubled)
{
  RTC::InPortBase* before = h.component()->getInPort("TimedLong_in");
  // The sender is connected before the add attempts, so a replaced port would show up as a lost
  // connection.
  Sender<RTC::TimedLong> sender(*before);
  EXPECT_FALSE(component.addInPortByType("TimedLong"));
  EXPECT_FALSE(component.addOutPortByType("TimedLong"));
  EXPECT_EQ(h.component()->getInPort("TimedLong_in"), before);
  EXPECT_TRUE(sender.isConnected());
  // Four fixed ports plus the TimedLong pair make six, so a doubled port would raise the count.
  EXPECT_EQ(h.component()->getPorts().size(), 6u);
}

TEST_F(SwitchboardTest, RemovalEndsTheConnectionsAndKeepsTheRecord)
{
  // The sender is held by unique_ptr so that it can be swapped for one connected to the rebuilt
  // port.
  auto sender = std::make_unique<Sender<RTC::TimedLong>>(h.inPort("TimedLong_in"));
  Receiver<RTC::TimedLong> receiver(h.outPort("TimedLong_out"));
  sender->send(timed<RTC::TimedLong>(42));
  // Reading here moves 42 into the component's in-record before the ports are removed.
  ASSERT_TRUE(component.readByType("TimedLong"));

  EXPECT_TRUE(component.removeInPortByType("TimedLong"));
  EXPECT_TRUE(component.removeOutPortByType("TimedLong"));
  EXPECT_FALSE(sender->isConnected());
  EXPECT_FALSE(receiver.isConnected());
  // Without a port, each by-type call returns false, while the last value read still sits in the
  // record.
  EXPECT_FALSE(component.isNewByType("TimedLong"));
  EXPECT_FALSE(component.readByType("TimedLong"));
  EXPECT_FALSE(component.writeByType("TimedLong"));
  EXPECT_EQ(component.getInValueAsDouble("TimedLong"), 42.0);

  // A port built again is bound to the same record.
  ASSERT_TRUE(component.addInPortByType("TimedLong"));
  EXPECT_EQ(component.getInValueAsDouble("TimedLong"), 42.0);
  sender = std::make_unique<Sender<RTC::TimedLong>>(h.inPort("TimedLong_in"));
  sender->send(timed<RTC::TimedLong>(43));
  // The sender built on the new port can deliver 43 through it, so the rebuilt port is bound to
  // that same record.
  EXPECT_TRUE(component.isNewByType("TimedLong"));
  EXPECT_TRUE(component.readByType("TimedLong"));
  EXPECT_EQ(component.getInValueAsDouble("TimedLong"), 43.0);
}

TEST_F(SwitchboardTest, ANameThatSelectsNoTypeChangesNothing)
{
  Sender<RTC::TimedLong> sender(h.inPort("TimedLong_in"));
  Receiver<RTC::TimedLong> receiver(h.outPort("TimedLong_out"));
  sender.send(timed<RTC::TimedLong>(42, 7, 8));
  ASSERT_TRUE(component.readByType("TimedLong"));
  // 43 is sent but never read, so the port still holds unread data when it is checked at the end.
  sender.send(timed<RTC::TimedLong>(43));

  // These names differ from a real one only in case, spaces or length, or are empty; none of them
  // may match.
  for (const char* name : {"timedlong", "TimedLong ", " TimedLong", "Long", ""})
  {
    SCOPED_TRACE(name);
    EXPECT_FALSE(component.addInPortByType(name));
    EXPECT_FALSE(component.addOutPortByType(name));
    EXPECT_FALSE(component.removeInPortByType(name));
    EXPECT_FALSE(component.removeOutPortByType(name));
    EXPECT_FALSE(component.isNewByType(name));
    EXPECT_FALSE(component.isEmptyByType(name));
    EXPECT_FALSE(component.readByType(name));
    EXPECT_FALSE(component.writeByType(name));
    EXPECT_EQ(component.getInValueAsDouble(name), 0.0);
    component.copyInToOut(name);

    // Both pointers start on unrelated ports, so a getter that wrote null or some other port for
    // an unknown name would show.
    RTC::InPortBase* in = &h.inPort("answer");
    RTC::OutPortBase* out = &h.outPort("answer_result");
    component.getInPortByType(name, in);
    component.getOutPortByType(name, out);
    EXPECT_EQ(in, &h.inPort("answer"));
    EXPECT_EQ(out, &h.outPort("answer_result"));
  }

  EXPECT_EQ(h.component()->getPorts().size(), 6u);
  EXPECT_TRUE(sender.isConnected());
  EXPECT_TRUE(receiver.isConnected());
  // The unread 43 is still pending, so none of the calls above touched the real TimedLong port.
  EXPECT_TRUE(component.isNewByType("TimedLong"));
  // The out-record was never copied into: it still goes out zero-filled.
  ASSERT_TRUE(component.writeByType("TimedLong"));
  const std::vector<RTC::TimedLong> written = receiver.takeAll();
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].data, 0);
  // The in-record holds the stamp 7 s from the read above, while the out-record's stamp is still
  // zero.
  EXPECT_EQ(written[0].tm.sec, 0u);
}
}  // namespace
