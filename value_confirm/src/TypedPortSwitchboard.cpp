// The typed in-port and out-port of the value confirmation component, reached
// by the name of their timed type.
#include <string>
#include <type_traits>

#include "rtm/FaultReport.h"
#include "value_confirm.h"

namespace
{
// The four members that belong to one timed type.
template <class T>
struct TypedMembers
{
  // The text both port names are built from and the name visitType matched: "TimedShort" gives the
  // ports "TimedShort_in" and "TimedShort_out".
  const char* typeName;
  T& inData;
  // These are references to the component's own slots, so a visitor that takes the members by
  // value still sets or resets the component's unique_ptr, not a copy.
  std::unique_ptr<RTC::InPort<T>>& inPort;
  T& outData;
  std::unique_ptr<RTC::OutPort<T>>& outPort;

  std::string inPortName() const { return std::string(typeName) + "_in"; }
  std::string outPortName() const { return std::string(typeName) + "_out"; }
};

// Only a TimedLong keeps the sender's time stamp: the other types go out with
// the zero stamp their out-record started with.
template <class T>
void copyRecord(const T& in, T& out)
{
  if constexpr (std::is_same_v<T, RTC::TimedLong>)
    out = in;
  else
    out.data = in.data;
}

// A port the middleware will not register could never be removed again, so
// it is dropped at once instead of being kept as if it were in place.
bool refuseUnregistered(const std::string& owner, const std::string& portName)
{
  RTC::reportFault(owner, "the port " + portName +
                              " could not be registered; a port of that name is already in place");
  return false;
}

// Connections are ended before removal is tried. If removePort fails, the slot keeps owning the
// port, now unconnected, and it still counts as built.
template <class Port, class Remove>
bool disconnectAndRemove(std::unique_ptr<Port>& slot, Remove removePort)
{
  slot->disconnect_all();
  if (!removePort(*slot))
    return false;
  // The port is freed only after the middleware has let go of it, never while it is still
  // registered.
  slot.reset();
  return true;
}
}  // namespace

// The name is compared as exact text, so "timedlong" selects nothing and gives noSuchType. Each
// branch instantiates visit with a different T, so every visitor's return value must convert to
// Result for all seven types.
template <class Result, class Visit>
Result value_confirm::visitType(const std::string& name, Result noSuchType, Visit visit)
{
  if (name == "TimedLong")
    return visit(TypedMembers<RTC::TimedLong>{"TimedLong", m_TimedLong_in, m_TimedLong_inIn,
                                              m_TimedLong_out, m_TimedLong_outOut});
  if (name == "TimedShort")
    return visit(TypedMembers<RTC::TimedShort>{"TimedShort", m_TimedShort_in, m_TimedShort_inIn,
                                               m_TimedShort_out, m_TimedShort_outOut});
  if (name == "TimedDouble")
    return visit(TypedMembers<RTC::TimedDouble>{"TimedDouble", m_TimedDouble_in, m_TimedDouble_inIn,
                                                m_TimedDouble_out, m_TimedDouble_outOut});
  if (name == "TimedFloat")
    return visit(TypedMembers<RTC::TimedFloat>{"TimedFloat", m_TimedFloat_in, m_TimedFloat_inIn,
                                               m_TimedFloat_out, m_TimedFloat_outOut});
  if (name == "TimedBoolean")
    return visit(TypedMembers<RTC::TimedBoolean>{"TimedBoolean", m_TimedBoolean_in,
                                                 m_TimedBoolean_inIn, m_TimedBoolean_out,
                                                 m_TimedBoolean_outOut});
  if (name == "TimedULong")
    return visit(TypedMembers<RTC::TimedULong>{"TimedULong", m_TimedULong_in, m_TimedULong_inIn,
                                               m_TimedULong_out, m_TimedULong_outOut});
  if (name == "TimedUShort")
    return visit(TypedMembers<RTC::TimedUShort>{"TimedUShort", m_TimedUShort_in, m_TimedUShort_inIn,
                                                m_TimedUShort_out, m_TimedUShort_outOut});
  return noSuchType;
}

bool value_confirm::isPortTypeName(const std::string& type)
{
  // A match is enough; the visitor ignores the members.
  return visitType(type, false, [](auto) { return true; });
}

// Runs once, before any typed port is built.
void value_confirm::clearTypedPorts()
{
  // Assigning nullptr to a unique_ptr deletes whatever it held. Since this runs before any port is
  // built, it only fixes the starting point that the add and remove methods test against.
  m_TimedLong_inIn = nullptr;
  m_TimedShort_inIn = nullptr;
  m_TimedDouble_inIn = nullptr;
  m_TimedFloat_inIn = nullptr;
  m_TimedBoolean_inIn = nullptr;
  m_TimedULong_inIn = nullptr;
  m_TimedUShort_inIn = nullptr;
  m_TimedLong_outOut = nullptr;
  m_TimedShort_outOut = nullptr;
  m_TimedDouble_outOut = nullptr;
  m_TimedFloat_outOut = nullptr;
  m_TimedBoolean_outOut = nullptr;
  m_TimedULong_outOut = nullptr;
  m_TimedUShort_outOut = nullptr;
}

bool value_confirm::addInPortByType(std::string type)
{
  return visitType(type, false, [this](auto members) {
    using Port = typename std::remove_reference_t<decltype(members.inPort)>::element_type;
    // A second add of the same type leaves the existing port and its connections untouched.
    if (members.inPort)
      return false;
    const std::string name = members.inPortName();
    // The port is built before registration so that addInPort gets a live object; it reaches the
    // slot only once registration has succeeded. On refusal it is destroyed when the lambda
    // returns.
    auto port = std::make_unique<Port>(name.c_str(), members.inData, 64, false, false, 0, 0);
    if (!addInPort(name.c_str(), *port))
      return refuseUnregistered(getInstanceName(), name);
    members.inPort = std::move(port);
    return true;
  });
}

bool value_confirm::addOutPortByType(std::string type)
{
  return visitType(type, false, [this](auto members) {
    using Port = typename std::remove_reference_t<decltype(members.outPort)>::element_type;
    if (members.outPort)
      return false;
    const std::string name = members.outPortName();
    auto port = std::make_unique<Port>(name.c_str(), members.outData);
    if (!addOutPort(name.c_str(), *port))
      return refuseUnregistered(getInstanceName(), name);
    members.outPort = std::move(port);
    return true;
  });
}

bool value_confirm::removeInPortByType(std::string type)
{
  return visitType(type, false, [this](auto members) {
    // The && short-circuits: a type whose port was never built gives false without touching the
    // middleware.
    return members.inPort && disconnectAndRemove(members.inPort, [this](RTC::InPortBase& port) {
             return removeInPort(port);
           });
  });
}

bool value_confirm::removeOutPortByType(std::string type)
{
  return visitType(type, false, [this](auto members) {
    return members.outPort && disconnectAndRemove(members.outPort, [this](RTC::OutPortBase& port) {
             return removeOutPort(port);
           });
  });
}

bool value_confirm::isNewByType(std::string type)
{
  // A port that is not built reads as having nothing new, so onExecute returns at its first check
  // and never reaches the draining loop for it.
  return visitType(type, false,
                   [](auto members) { return members.inPort && members.inPort->isNew(); });
}

bool value_confirm::isEmptyByType(std::string type)
{
  // A port that is not built counts as not empty. onExecute only drains after isNewByType has
  // found the port built, so its loop ends when the buffer does.
  return visitType(type, false,
                   [](auto members) { return members.inPort && members.inPort->isEmpty(); });
}

bool value_confirm::readByType(std::string type)
{
  // A successful read overwrites inData, the record the port was built on; getInValueAsDouble and
  // copyInToOut see it afterwards.
  return visitType(type, false,
                   [](auto members) { return members.inPort && members.inPort->read(); });
}

bool value_confirm::writeByType(std::string type)
{
  // Sends whatever outData holds, so copyInToOut has to run first for the received value to go
  // out.
  return visitType(type, false,
                   [](auto members) { return members.outPort && members.outPort->write(); });
}

void value_confirm::getInPortByType(std::string type, RTC::InPortBase*& port)
{
  // The true exists only to satisfy visitType's Result. An unknown name leaves port as it was,
  // while a known type whose port is not built sets it to null.
  visitType(type, false, [&port](auto members) {
    port = members.inPort.get();
    return true;
  });
}

void value_confirm::getOutPortByType(std::string type, RTC::OutPortBase*& port)
{
  visitType(type, false, [&port](auto members) {
    port = members.outPort.get();
    return true;
  });
}

// Every data type of the seven fits a double exactly; a boolean gives 0 or 1.
double value_confirm::getInValueAsDouble(std::string type)
{
  // This reads the last value read into inData, not the port's buffer. For example, a TimedULong
  // holding 4294967295 gives exactly 4294967295.0.
  return visitType(type, 0.0,
                   [](auto members) { return static_cast<double>(members.inData.data); });
}

void value_confirm::copyInToOut(std::string type)
{
  // As with getInPortByType, the returned true only fixes the Result type.
  visitType(type, false, [](auto members) {
    copyRecord(members.inData, members.outData);
    return true;
  });
}
