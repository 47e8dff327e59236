// One name in a naming context claimed for an object: a name already bound
// is taken over only from a holder that is gone, so that a second manager
// never steals the name of a running component.
#pragma once

#include <omniORB4/Naming.hh>

namespace RTC
{
enum class NameClaim
{
  Held,       // bound to the object already
  Bound,      // was free, now bound to the object
  TakenOver,  // its holder was gone; now bound to the object
  Refused     // its holder can still be reached; left to it
};

// Throws what the naming service or the holder throws besides.
NameClaim claimName(CosNaming::NamingContext_ptr context, const CosNaming::Name& name,
                    CORBA::Object_ptr object);
}  // namespace RTC
