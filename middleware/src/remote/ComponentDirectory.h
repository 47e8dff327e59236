// Makes the manager's components reachable from other processes: an object
// for each, named in the naming service when one is configured, as
// "<host>.host_cxt/<instance>.rtc".
#pragma once

#include <omniORB4/Naming.hh>

#include <map>
#include <mutex>
#include <string>

#include "rtm/RTObject.h"

namespace RTC
{
class Manager;
class ComponentObject;

class ComponentDirectory
{
public:
  // useNaming: a naming service was configured for the broker.
  ComponentDirectory(Manager& manager, bool useNaming);
  ~ComponentDirectory();

  void publish(RTObject_impl& component);
  // Before the component is deleted: waits for calls in flight.
  void withdraw(RTObject_impl& component);

private:
  CosNaming::NamingContext_ptr hostContext();

  Manager& m_manager;
  const bool m_useNaming;
  std::mutex m_mutex;
  CosNaming::NamingContext_var m_hostContext;
  bool m_namingFailed = false;
  std::map<RTObject_impl*, ComponentObject*> m_objects;
};
}  // namespace RTC
