#include "ComponentLookup.h"

#include "rtm/Orb.h"

namespace RTC
{
namespace
{
const std::string kHostKind = "host_cxt";
const std::string kComponentKind = "rtc";

std::vector<CosNaming::Binding> bindings(CosNaming::NamingContext_ptr context)
{
  CosNaming::BindingList_var list;
  CosNaming::BindingIterator_var rest;
  context->list(1000, list.out(), rest.out());
  std::vector<CosNaming::Binding> all(list->length());
  for (CORBA::ULong i = 0; i < list->length(); ++i)
    all[i] = list[i];
  if (!CORBA::is_nil(rest))
    rest->destroy();
  return all;
}
}  // namespace

ComponentLookup::ComponentLookup(const std::string& nameServer)
{
  CORBA::Object_var object =
      orb()->string_to_object(("corbaloc::" + nameServer + "/NameService").c_str());
  boundCalls(object);
  m_root = CosNaming::NamingContext::_narrow(object);
}

std::vector<FoundComponent> ComponentLookup::all()
{
  std::vector<FoundComponent> found;
  for (const CosNaming::Binding& host : bindings(m_root))
  {
    if (host.binding_type != CosNaming::ncontext || kHostKind != host.binding_name[0].kind.in())
      continue;
    CORBA::Object_var object = m_root->resolve(host.binding_name);
    CosNaming::NamingContext_var context = CosNaming::NamingContext::_narrow(object);
    for (const CosNaming::Binding& entry : bindings(context))
    {
      if (entry.binding_type != CosNaming::nobject ||
          kComponentKind != entry.binding_name[0].kind.in())
        continue;
      CORBA::Object_var reference = context->resolve(entry.binding_name);
      FoundComponent component;
      component.path =
          std::string(host.binding_name[0].id.in()) + "/" + entry.binding_name[0].id.in();
      component.object = RTCRemote::ComponentControl::_narrow(reference);
      boundCalls(component.object.in());
      found.push_back(component);
    }
  }
  return found;
}

RTCRemote::ComponentControl_ptr ComponentLookup::find(const std::string& name)
{
  for (FoundComponent& component : all())
  {
    const std::string instance = component.path.substr(component.path.find('/') + 1);
    if (name == instance || name == component.path)
      return component.object._retn();
  }
  return RTCRemote::ComponentControl::_nil();
}
}  // namespace RTC
