#include "ComponentDirectory.h"

#include <unistd.h>

#include <chrono>

#include "ComponentObject.h"
#include "NameClaim.h"
#include "rtm/Orb.h"

namespace RTC
{
namespace
{
// A naming service that restarts without its data, or starts after the
// manager, has the names back within a few of these: the first calls after
// a restart may meet the broker's closed connections to the old one.
const auto kNameCheckInterval = std::chrono::seconds(1);

// The kind of fault told once an outage.
const char* const kNamingUnreachable = "naming service unreachable";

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
  {
    reportFault(kMiddlewareSource,
                "no naming service configured (corba.nameservers); components "
                "are not registered by name");
    return;
  }
  m_keeper = std::thread([this] { keepNames(); });
}

ComponentDirectory::~ComponentDirectory()
{
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
  }
  m_stopSignal.notify_all();
  if (m_keeper.joinable())
    m_keeper.join();
  while (!m_entries.empty())
    withdraw(*m_entries.begin()->first);
}

CosNaming::NamingContext_ptr ComponentDirectory::hostContext()
{
  if (!CORBA::is_nil(m_hostContext))
    return m_hostContext.in();
  CORBA::Object_var object = orb()->resolve_initial_references("NameService");
  boundCalls(object);
  CosNaming::NamingContext_var root = CosNaming::NamingContext::_narrow(object);
  const CosNaming::Name name = nameOf(hostName(), "host_cxt");
  CosNaming::NamingContext_var context;
  try
  {
    context = root->bind_new_context(name);
  }
  catch (const CosNaming::NamingContext::AlreadyBound&)
  {
    CORBA::Object_var existing = root->resolve(name);
    context = CosNaming::NamingContext::_narrow(existing);
  }
  boundCalls(context);
  m_hostContext = context._retn();
  return m_hostContext.in();
}

bool ComponentDirectory::registerName(RTObject_impl& component, Entry& entry, bool again)
{
  const std::string instance = component.getInstanceName();
  NameClaim claim;
  try
  {
    CORBA::Object_var reference = entry.object->_this();
    claim = claimName(hostContext(), nameOf(instance, "rtc"), reference);
  }
  catch (const CORBA::Exception& e)
  {
    m_hostContext = CosNaming::NamingContext::_nil();
    m_faults.fault(kNamingUnreachable,
                   std::string("the naming service cannot be reached (CORBA::") + e._name() +
                       "); components are registered by name once it answers");
    return false;
  }
  m_faults.cleared(kNamingUnreachable);
  const bool refusedBefore = entry.naming == Naming::Refused;
  entry.naming = claim == NameClaim::Refused ? Naming::Refused : Naming::Named;
  std::string said;
  if (claim == NameClaim::Refused && !refusedBefore)
    said = " runs without a name: another component that can be reached holds it on this host";
  else if (claim == NameClaim::TakenOver)
    said = " was registered by a component that no longer answers; the name now means this one";
  else if (claim == NameClaim::Bound && again)
    said = " registered with the naming service";
  if (!said.empty())
    reportFault(kMiddlewareSource, instance + said);
  return true;
}

void ComponentDirectory::keepNames()
{
  std::unique_lock<std::mutex> lock(m_mutex);
  while (!m_stopSignal.wait_for(lock, kNameCheckInterval, [this] { return m_stopping; }))
  {
    // A naming service that restarted without its data knows the old
    // context no more.
    m_hostContext = CosNaming::NamingContext::_nil();
    for (auto& entry : m_entries)
    {
      // A refused name is asked for again: its holder may have gone since.
      if (!registerName(*entry.first, entry.second, true))
        break;
    }
  }
}

void ComponentDirectory::publish(RTObject_impl& component)
{
  auto* object = new ComponentObject(component, m_manager);
  PortableServer::ObjectId_var id = rootPoa()->activate_object(object);
  std::lock_guard<std::mutex> lock(m_mutex);
  Entry& entry = m_entries[&component] = Entry{object, Naming::Unnamed};
  if (m_useNaming)
    registerName(component, entry, false);
}

void ComponentDirectory::withdraw(RTObject_impl& component)
{
  ComponentObject* object;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_entries.find(&component);
    if (found == m_entries.end())
      return;
    object = found->second.object;
    const bool named = found->second.naming == Naming::Named;
    m_entries.erase(found);
    if (named && !CORBA::is_nil(m_hostContext))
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
