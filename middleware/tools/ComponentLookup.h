// Finds components by instance name in the naming service.
#pragma once

#include <omniORB4/Naming.hh>
#include <rtm/idl/generated/Remote.hh>

#include <string>
#include <vector>

namespace RTC
{
// A component registered in the naming service, or the naming context of a
// host that did not answer, whose components are unknown.
struct NamingEntry
{
  std::string path;                        // "host/instance", or "host/" for a context
  RTCRemote::ComponentControl_var object;  // nil for a context
  std::string failure;                     // why a context did not answer: "CORBA::TIMEOUT"
};

// Every call it makes is bounded by callTimeoutMs(); none goes to a
// component's host.
class ComponentLookup
{
public:
  // nameServer: "host:port" of the naming service.
  explicit ComponentLookup(const std::string& nameServer);
  // Every component registered, on every host, in the naming service's
  // order; a host's context that does not answer stands in for its
  // components.
  std::vector<NamingEntry> all();
  // "instance" or "host/instance"; nil when there is none, with the
  // contexts that did not answer, where it may be, in unanswering.
  RTCRemote::ComponentControl_ptr find(const std::string& name,
                                       std::vector<NamingEntry>& unanswering);

private:
  CosNaming::NamingContext_var m_root;
};
}  // namespace RTC
