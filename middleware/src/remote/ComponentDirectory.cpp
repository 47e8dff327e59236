#include "ComponentDirectory.h"

#include <unistd.h>

#include <iostream>

#include "ComponentObject.h"
#include "rtm/Orb.h"

namespace RTC
{
namespace
{
std::string hostName()
{
  char host[256] = "";
  gethostname(host, sizeof(host) - 1);
  return host;
}

CosNaming::Name nameOf(const std::string& id, const std::string& kind)
{
  CosNaming::Name name;
  name.length(1);
  name[0].id = id.c_str();
  name[0].kind = kind.c_str();
  return name;
}
}  // namespace

ComponentDirectory::ComponentDirectory(Manager& manager, bool useNaming)
    : m_manager(manager), m_useNaming(useNaming)
{
  if (!useNaming)
    std::cerr << "rtm: no naming service configured (corba.nameservers); components are not "
                 "registered by name"
              << std::endl;
}

ComponentDirectory::~ComponentDirectory()
{
  while (!m_objects.empty())
    withdraw(*m_objects.begin()->first);
}

CosNaming::NamingContext_ptr ComponentDirectory::hostContext()
{
  if (!CORBA::is_nil(m_hostContext))
    return m_hostContext.in();
  try
  {
    CORBA::Object_var object = orb()->resolve_initial_references("NameService");
    boundCalls(object);
    CosNaming::NamingContext_var root = CosNaming::NamingContext::_narrow(object);
    const CosNaming::Name name = nameOf(hostName(), "host_cxt");
    try
    {
      m_hostContext = root->bind_new_context(name);
    }
    catch (const CosNaming::NamingContext::AlreadyBound&)
    {
      CORBA::Object_var existing = root->resolve(name);
      m_hostContext = CosNaming::NamingContext::_narrow(existing);
    }
  }
  catch (const CORBA::Exception& e)
  {
    // Tried again for the next component; said once.
    if (!m_namingFailed)
      std::cerr << "rtm: the naming service cannot be reached (CORBA::" << e._name()
                << "); components are not registered by name" << std::endl;
    m_namingFailed = true;
  }
  return m_hostContext.in();
}

void ComponentDirectory::publish(RTObject_impl& component)
{
  auto* object = new ComponentObject(component, m_manager);
  PortableServer::ObjectId_var id = rootPoa()->activate_object(object);
  std::lock_guard<std::mutex> lock(m_mutex);
  m_objects[&component] = object;
  if (!m_useNaming || CORBA::is_nil(hostContext()))
    return;
  const CosNaming::Name name = nameOf(component.getInstanceName(), "rtc");
  try
  {
    CORBA::Object_var reference = object->_this();
    try
    {
      m_hostContext->bind(name, reference);
    }
    catch (const CosNaming::NamingContext::AlreadyBound&)
    {
      // Most likely left by a manager that died; a live one loses its name.
      std::cerr << "rtm: " << component.getInstanceName()
                << " was registered already on this host; the name now means this one"
                << std::endl;
      m_hostContext->rebind(name, reference);
    }
  }
  catch (const CORBA::Exception& e)
  {
    std::cerr << "rtm: cannot register " << component.getInstanceName()
              << " with the naming service (CORBA::" << e._name() << ")" << std::endl;
  }
}

void ComponentDirectory::withdraw(RTObject_impl& component)
{
  ComponentObject* object;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_objects.find(&component);
    if (found == m_objects.end())
      return;
    object = found->second;
    m_objects.erase(found);
    if (!CORBA::is_nil(m_hostContext))
    {
      // Only this manager's own entry: another may have taken the name over.
      try
      {
        const CosNaming::Name name = nameOf(component.getInstanceName(), "rtc");
        CORBA::Object_var registered = m_hostContext->resolve(name);
        CORBA::Object_var own = object->_this();
        if (registered->_is_equivalent(own))
          m_hostContext->unbind(name);
      }
      catch (const CORBA::Exception&)
      {
        // Someone else's name by now, or the service is gone.
      }
    }
  }
  object->release();
  try
  {
    PortableServer::ObjectId_var id = rootPoa()->servant_to_id(object);
    rootPoa()->deactivate_object(id);
  }
  catch (const CORBA::Exception&)
  {
    // Not active any more.
  }
  object->_remove_ref();
}
}  // namespace RTC
