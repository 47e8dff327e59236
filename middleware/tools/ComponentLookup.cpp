/*
 * Looks components up in a CORBA naming service reached by a corbaloc address. The root context
 * lists host contexts of kind host_cxt. Each host context in turn lists object bindings of kind
 * rtc, which become NamingEntry values with the path "host/instance". A host whose context throws
 * a system exception becomes a single entry carrying the failure text, and the other hosts are
 * still listed. find scans that list for a match.
 */
#include "ComponentLookup.h"

#include "remote/CallFailure.h"
#include "rtm/Orb.h"

namespace RTC
{
namespace
{
const std::string kHostKind = "host_cxt";
const std::string kComponentKind = "rtc";

// object as a naming context, its calls bounded, the narrowing's own
// question included.
CosNaming::NamingContext_ptr boundContext(CORBA::Object_ptr object)
{
  boundCalls(object);
  CosNaming::NamingContext_var context = CosNaming::NamingContext::_narrow(object);
  boundCalls(context.in());
  return context._retn();
}

std::vector<CosNaming::Binding> bindings(CosNaming::NamingContext_ptr context)
{
  CosNaming::BindingList_var list;
  CosNaming::BindingIterator_var rest;
  // Only the first batch of up to 1000 bindings is read. A non-nil iterator is destroyed so that
  // it holds nothing on the service.
  context->list(1000, list.out(), rest.out());
  std::vector<CosNaming::Binding> all(list->length());
  for (CORBA::ULong i = 0; i < list->length(); ++i)
    all[i] = list[i];
  boundCalls(rest.in());
  if (!CORBA::is_nil(rest))
    rest->destroy();
  return all;
}

// The components registered in a host's context.
std::vector<NamingEntry> componentsIn(CORBA::Object_ptr hostContext, const std::string& host)
{
  CosNaming::NamingContext_var context = boundContext(hostContext);
  std::vector<NamingEntry> found;
  for (const CosNaming::Binding& entry : bindings(context))
  {
    // binding_name[0] is the name's single component within this context.
    if (entry.binding_type != CosNaming::nobject ||
        kComponentKind != entry.binding_name[0].kind.in())
      continue;
    CORBA::Object_var reference = context->resolve(entry.binding_name);
    NamingEntry component;
    component.path = host + "/" + entry.binding_name[0].id.in();
    // Unchecked: the look-up asks no component's host.
    component.object = RTCRemote::ComponentControl::_unchecked_narrow(reference);
    boundCalls(component.object.in());
    found.push_back(component);
  }
  return found;
}
}  // namespace

ComponentLookup::ComponentLookup(const std::string& nameServer)
{
  CORBA::Object_var object =
      orb()->string_to_object(("corbaloc::" + nameServer + "/NameService").c_str());
  m_root = boundContext(object);
}

std::vector<NamingEntry> ComponentLookup::all()
{
  std::vector<NamingEntry> found;
  for (const CosNaming::Binding& host : bindings(m_root))
  {
    if (host.binding_type != CosNaming::ncontext || kHostKind != host.binding_name[0].kind.in())
      continue;
    const std::string name = host.binding_name[0].id.in();
    // This call is outside the try, so an exception from it propagates to the caller of all().
    CORBA::Object_var context = m_root->resolve(host.binding_name);
    try
    {
      const std::vector<NamingEntry> components = componentsIn(context, name);
      found.insert(found.end(), components.begin(), components.end());
    }
    catch (const CORBA::SystemException& e)
    {
      // A context may live in another process than the naming service.
      NamingEntry unanswering;
      // The trailing slash marks a context rather than a component.
      unanswering.path = name + "/";
      unanswering.failure = failureText(e);
      found.push_back(unanswering);
    }
  }
  return found;
}

RTCRemote::ComponentControl_ptr ComponentLookup::find(const std::string& name,
                                                      std::vector<NamingEntry>& unanswering)
{
  unanswering.clear();
  for (NamingEntry& entry : all())
  {
    if (!entry.failure.empty())
    {
      unanswering.push_back(entry);
      continue;
    }
    // For "pc1/cam0" the instance is "cam0", so both "cam0" and "pc1/cam0" match. The first match
    // in the service's order is returned, and the caller owns the reference.
    const std::string instance = entry.path.substr(entry.path.find('/') + 1);
    if (name == instance || name == entry.path)
      return entry.object._retn();
  }
  // Reached only after the whole scan, so unanswering then holds every context that failed. On an
  // earlier match it holds only those seen before that match.
  return RTCRemote::ComponentControl::_nil();
}
}  // namespace RTC
