#include "NameClaim.h"

#include "rtm/Orb.h"

namespace RTC
{
namespace
{
// Gone unless it answers; one that hangs or answers slowly may come back.
bool isGone(CORBA::Object_ptr holder)
{
  boundCalls(holder);
  try
  {
    return holder->_non_existent();
  }
  catch (const CORBA::TIMEOUT&)
  {
    return false;
  }
  catch (const CORBA::SystemException&)
  {
    // Refused (TRANSIENT), unknown to the process now on its port
    // (OBJECT_NOT_EXIST), or cut off while it died (COMM_FAILURE).
    return true;
  }
}
}  // namespace

NameClaim claimName(CosNaming::NamingContext_ptr context, const CosNaming::Name& name,
                    CORBA::Object_ptr object)
{
  CORBA::Object_var holder;
  try
  {
    holder = context->resolve(name);
  }
  catch (const CosNaming::NamingContext::NotFound&)
  {
    context->bind(name, object);
    return NameClaim::Bound;
  }
  if (holder->_is_equivalent(object))
    return NameClaim::Held;
  if (!isGone(holder))
    return NameClaim::Refused;
  context->rebind(name, object);
  return NameClaim::TakenOver;
}
}  // namespace RTC
