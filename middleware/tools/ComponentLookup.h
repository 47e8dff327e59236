// Finds components by instance name in the naming service.
#pragma once

#include <omniORB4/Naming.hh>
#include <rtm/idl/generated/Remote.hh>

#include <string>
#include <vector>

namespace RTC
{
struct FoundComponent
{
  std::string path;  // "host/instance"
  RTCRemote::ComponentControl_var object;
};

class ComponentLookup
{
public:
  // nameServer: "host:port" of the naming service.
  explicit ComponentLookup(const std::string& nameServer);
  // Every component registered, on every host.
  std::vector<FoundComponent> all();
  // "instance" or "host/instance"; nil when there is none.
  RTCRemote::ComponentControl_ptr find(const std::string& name);

private:
  CosNaming::NamingContext_var m_root;
};
}  // namespace RTC
