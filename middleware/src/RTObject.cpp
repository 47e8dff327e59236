/*
 * Base of a component. It provides default callbacks that all return RTC_OK, a registry of its
 * ports guarded by one mutex, its properties and its execution context. initialize runs
 * onInitialize and only then applies the active configuration. finalize stops the execution
 * context before onFinalize. Ports are held by pointer, not owned, and take the component's
 * instance name as their owner when added.
 */
#include "rtm/RTObject.h"

#include <algorithm>

namespace RTC
{
RTObject_impl::RTObject_impl(Manager* manager) : m_pManager(manager) {}

RTObject_impl::~RTObject_impl() = default;

// clang-format off
ReturnCode_t RTObject_impl::onInitialize() { return RTC_OK; }
ReturnCode_t RTObject_impl::onFinalize() { return RTC_OK; }
ReturnCode_t RTObject_impl::onStartup(UniqueId) { return RTC_OK; }
ReturnCode_t RTObject_impl::onShutdown(UniqueId) { return RTC_OK; }
ReturnCode_t RTObject_impl::onActivated(UniqueId) { return RTC_OK; }
ReturnCode_t RTObject_impl::onDeactivated(UniqueId) { return RTC_OK; }
ReturnCode_t RTObject_impl::onExecute(UniqueId) { return RTC_OK; }
ReturnCode_t RTObject_impl::onAborting(UniqueId) { return RTC_OK; }
ReturnCode_t RTObject_impl::onError(UniqueId) { return RTC_OK; }
ReturnCode_t RTObject_impl::onReset(UniqueId) { return RTC_OK; }
ReturnCode_t RTObject_impl::onStateUpdate(UniqueId) { return RTC_OK; }
ReturnCode_t RTObject_impl::onRateChanged(UniqueId) { return RTC_OK; }
// clang-format on

bool RTObject_impl::addInPort(const char* name, InPortBase& port)
{
  return addPort(name, port);
}

bool RTObject_impl::addOutPort(const char* name, OutPortBase& port)
{
  return addPort(name, port);
}

bool RTObject_impl::removeInPort(InPortBase& port)
{
  return removePort(port);
}

bool RTObject_impl::removeOutPort(OutPortBase& port)
{
  return removePort(port);
}

// Refuses a port that is already added and a second port of the same name, so a lookup by name
// finds at most one port.
bool RTObject_impl::addPort(const char* name, PortBase& port)
{
  std::lock_guard<std::mutex> lock(m_portsMutex);
  for (PortBase* registered : m_ports)
  {
    if (registered == &port || registered->getName() == name)
      return false;
  }
  // The instance name is read now, so a later setProperties does not rename ports that are already
  // added.
  port.setOwnerName(getInstanceName());
  m_ports.push_back(&port);
  return true;
}

bool RTObject_impl::removePort(PortBase& port)
{
  {
    std::lock_guard<std::mutex> lock(m_portsMutex);
    auto it = std::find(m_ports.begin(), m_ports.end(), &port);
    if (it == m_ports.end())
      return false;
    m_ports.erase(it);
  }
  // Runs outside the lock: disconnecting waits on each link, and the registry stays usable in the
  // meantime.
  port.disconnect_all();
  return true;
}

void RTObject_impl::setProperties(const coil::Properties& properties)
{
  m_properties = properties;
}

std::string RTObject_impl::getInstanceName() const
{
  // Falls back to type_name when no instance_name is set, and is empty if neither is set.
  return m_properties.getProperty("instance_name", m_properties.getProperty("type_name"));
}

std::string RTObject_impl::getTypeName() const
{
  return m_properties.getProperty("type_name");
}

bool RTObject_impl::initialize(const coil::Properties& activeConfiguration)
{
  ReturnCode_t result;
  // An exception from onInitialize counts as RTC_ERROR, and a failed start leaves the
  // configuration unapplied.
  try
  {
    result = onInitialize();
  }
  catch (...)
  {
    result = RTC_ERROR;
  }
  if (result != RTC_OK)
    return false;
  m_configsets.setActiveSet(activeConfiguration);
  m_configsets.applyAll();
  return true;
}

void RTObject_impl::finalize()
{
  if (m_executionContext)
    m_executionContext->stop();
  try
  {
    onFinalize();
  }
  catch (...)
  {
    // Finalising goes on: the component is deleted next.
  }
}

void RTObject_impl::startExecution(double rateHz, bool stepped)
{
  // Replaces any earlier context. getExecutionContext dereferences this pointer, so it needs this
  // call to have happened first.
  m_executionContext.reset(new ExecutionContext(*this, rateHz, stepped));
  m_executionContext->start();
}

ExecutionContext& RTObject_impl::getExecutionContext()
{
  return *m_executionContext;
}

std::vector<PortBase*> RTObject_impl::getPorts() const
{
  std::lock_guard<std::mutex> lock(m_portsMutex);
  return m_ports;
}

PortBase* RTObject_impl::getPort(const std::string& name) const
{
  std::lock_guard<std::mutex> lock(m_portsMutex);
  for (PortBase* port : m_ports)
  {
    if (port->getName() == name)
      return port;
  }
  return nullptr;
}

void RTObject_impl::visitPorts(const std::function<void(PortBase&)>& visit) const
{
  // visit runs with the registry locked, so it must not add, remove or look up ports of this
  // component.
  std::lock_guard<std::mutex> lock(m_portsMutex);
  for (PortBase* port : m_ports)
    visit(*port);
}

bool RTObject_impl::visitPort(const std::string& name,
                              const std::function<void(PortBase&)>& visit) const
{
  std::lock_guard<std::mutex> lock(m_portsMutex);
  for (PortBase* port : m_ports)
  {
    if (port->getName() == name)
    {
      visit(*port);
      return true;
    }
  }
  return false;
}

// Null when no port has that name or when the port is of the other kind.
InPortBase* RTObject_impl::getInPort(const std::string& name) const
{
  return dynamic_cast<InPortBase*>(getPort(name));
}

OutPortBase* RTObject_impl::getOutPort(const std::string& name) const
{
  return dynamic_cast<OutPortBase*>(getPort(name));
}
}  // namespace RTC
