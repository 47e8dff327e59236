/*
 * Serves a component's remote calls by running each one through withComponent, which holds m_mutex
 * shared and throws OBJECT_NOT_EXIST once release() has cleared the component pointer. release()
 * takes the same mutex exclusively, so it returns only after every call in flight has left, and
 * each later call finds nothing. Port lookups hand out the port's own broker object, made on first
 * request by inPortObject or outPortObject. Strings and lists go back as heap copies that the
 * broker frees once it has replied.
 */
#include "ComponentObject.h"

#include "PortObjects.h"
#include "rtm/Manager.h"

namespace RTC
{
ComponentObject::ComponentObject(RTObject_impl& component, Manager& manager)
    : m_component(&component), m_manager(manager)
{
}

void ComponentObject::release()
{
  // Exclusive, so this waits for every shared holder inside withComponent to leave; once it
  // returns, no call can still be using the component.
  std::unique_lock<std::shared_mutex> lock(m_mutex);
  m_component = nullptr;
}

template <class Use>
auto ComponentObject::withComponent(Use use) -> decltype(use(std::declval<RTObject_impl&>()))
{
  // release() waits for the calls in flight; a state change among them
  // waits for a running cycle, which ends since the component still runs.
  std::shared_lock<std::shared_mutex> lock(m_mutex);
  // Checked under the lock, so a component released before this call is never touched.
  if (m_component == nullptr)
    throw CORBA::OBJECT_NOT_EXIST();
  return use(*m_component);
}

char* ComponentObject::instanceName()
{
  // string_dup hands the broker its own copy, because the std::string the lambda returns by value
  // dies at the end of this statement.
  return CORBA::string_dup(
      withComponent([](RTObject_impl& c) { return c.getInstanceName(); }).c_str());
}

char* ComponentObject::typeName()
{
  return CORBA::string_dup(withComponent([](RTObject_impl& c) { return c.getTypeName(); }).c_str());
}

LifeCycleState ComponentObject::state()
{
  return withComponent([](RTObject_impl& c) { return c.getExecutionContext().state(); });
}

RTCRemote::PortProfileList* ComponentObject::ports()
{
  auto* list = new RTCRemote::PortProfileList;
  withComponent([list](RTObject_impl& c) {
    c.visitPorts([list](PortBase& port) {
      RTCRemote::PortProfile profile;
      // A port that is neither an in-port nor an out-port is listed with isInPort false and all
      // three counters at zero.
      auto* in = dynamic_cast<InPortBase*>(&port);
      auto* out = dynamic_cast<OutPortBase*>(&port);
      profile.name = port.getName().c_str();
      profile.isInPort = in != nullptr;
      profile.dataType = port.dataType().c_str();
      // Each counter is narrowed to the broker's 32-bit unsigned long.
      profile.rejected = in ? static_cast<CORBA::ULong>(in->rejectedCount()) : 0;
      profile.dropped = in ? static_cast<CORBA::ULong>(in->droppedCount()) : 0;
      profile.failedWrites = out ? static_cast<CORBA::ULong>(out->failedWrites()) : 0;
      const auto connections = port.connections();
      profile.connections.length(static_cast<CORBA::ULong>(connections.size()));
      for (CORBA::ULong i = 0; i < connections.size(); ++i)
        profile.connections[i] = connections[i]->describe().c_str();
      // The list grows by one entry per visited port: it is resized to n + 1 and the profile is
      // copied into slot n.
      const CORBA::ULong n = list->length();
      list->length(n + 1);
      (*list)[n] = profile;
    });
    return true;
  });
  return list;
}

RTCRemote::InPortControl_ptr ComponentObject::inPort(const char* name)
{
  RTCRemote::InPortControl_ptr object = RTCRemote::InPortControl::_nil();
  withComponent([&](RTObject_impl& c) {
    // When no port has this name, or the port found is an out-port, object stays nil and the
    // caller gets a nil reference.
    return c.visitPort(name, [&](PortBase& port) {
      if (auto* in = dynamic_cast<InPortBase*>(&port))
        object = inPortObject(*in);
    });
  });
  return object;
}

RTCRemote::OutPortControl_ptr ComponentObject::outPort(const char* name)
{
  RTCRemote::OutPortControl_ptr object = RTCRemote::OutPortControl::_nil();
  withComponent([&](RTObject_impl& c) {
    return c.visitPort(name, [&](PortBase& port) {
      if (auto* out = dynamic_cast<OutPortBase*>(&port))
        object = outPortObject(*out);
    });
  });
  return object;
}

ReturnCode_t ComponentObject::activate()
{
  return withComponent([](RTObject_impl& c) { return c.getExecutionContext().activate(); });
}

ReturnCode_t ComponentObject::deactivate()
{
  return withComponent([](RTObject_impl& c) { return c.getExecutionContext().deactivate(); });
}

ReturnCode_t ComponentObject::reset()
{
  return withComponent([](RTObject_impl& c) { return c.getExecutionContext().reset(); });
}

RTCRemote::ConfigEntryList* ComponentObject::configuration()
{
  auto* list = new RTCRemote::ConfigEntryList;
  withComponent([list](RTObject_impl& c) {
    for (const std::string& key : c.configuration().keys())
    {
      std::string value;
      c.configuration().getValue(key, value);
      const CORBA::ULong n = list->length();
      list->length(n + 1);
      (*list)[n].key = key.c_str();
      (*list)[n].value = value.c_str();
    }
    return true;
  });
  return list;
}

RTCRemote::ConfigChange ComponentObject::setConfiguration(const char* key, const char* value,
                                                          CORBA::String_out inForce)
{
  const ConfigAdmin::Change change =
      withComponent([&](RTObject_impl& c) { return c.configuration().requestChange(key, value); });
  // inForce is set for every verdict, so the caller always learns the value that is in force after
  // the request.
  inForce = CORBA::string_dup(change.inForce.c_str());
  // NoSuchKey breaks out of the switch to CONFIG_NO_KEY, and so does any verdict the switch does
  // not name.
  switch (change.verdict)
  {
    case ConfigAdmin::Change::Taken: return RTCRemote::CONFIG_TAKEN;
    case ConfigAdmin::Change::NotTaken: return RTCRemote::CONFIG_NOT_TAKEN;
    case ConfigAdmin::Change::NoSuchKey: break;
  }
  return RTCRemote::CONFIG_NO_KEY;
}

void ComponentObject::exitManager()
{
  // Under the guard: the manager outlives its components' objects only
  // until they are released, and a late request must not reach it after.
  withComponent([this](RTObject_impl&) {
    // Runs while this object's shared lock is held, so a release() of this object waits for the
    // call to return.
    m_manager.shutdown();
    return true;
  });
}
}  // namespace RTC
