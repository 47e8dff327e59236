// The process's one object request broker; marshalling needs it initialised.
#pragma once

#include <omniORB4/CORBA.h>

#include <string>
#include <vector>

namespace RTC
{
// Initialises the broker on first use, with the options given to
// setOrbOptions before that, and gives it.
CORBA::ORB_ptr orb();
// Broker options ("-ORBxxx value" pairs) for the first use of orb().
void setOrbOptions(const std::vector<std::string>& options);
}  // namespace RTC
