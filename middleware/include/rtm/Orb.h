// The process's one object request broker; marshalling needs it initialised.
#pragma once

#include <omniORB4/CORBA.h>

#include <chrono>
#include <string>
#include <vector>

namespace RTC
{
// Initialises the broker on first use, with the options given to
// setOrbOptions before that, and gives it.
CORBA::ORB_ptr orb();
// Broker options ("-ORBxxx value" pairs) for the first use of orb(). Unless
// they name an endpoint, the broker listens on the loopback interface only;
// unless they say -ORBgiopMaxMsgSize, it sends and takes messages of up to
// 16 MiB.
void setOrbOptions(const std::vector<std::string>& options);
// Ends the broker, last thing before the program ends, once its components
// and ports are gone: waits until every link to another process has let go
// of its references, for the call time-out and a little more at most, then
// destroys the broker. A call that a peer stopped half way through sending
// would hold that up until the peer goes on: it is given up after a second,
// and the process ends there, with exitStatus.
void shutdownOrb(int exitStatus);
// How long a call to another process may take before it gives up.
void setCallTimeoutMs(unsigned int milliseconds);
unsigned int callTimeoutMs();
// Bounds every call made through object to callTimeoutMs().
void boundCalls(CORBA::Object_ptr object);
// Bounds every call made through object to limit (1 ms at least), from now
// on; called on the only thread that calls through object.
void boundCalls(CORBA::Object_ptr object, std::chrono::milliseconds limit);

// The root object adapter, active: objects made with it answer calls.
PortableServer::POA_ptr rootPoa();
// Starts the broker and its root object adapter; empty when that worked,
// else "the broker refused its options (CORBA::...)".
std::string startBroker();
}  // namespace RTC
