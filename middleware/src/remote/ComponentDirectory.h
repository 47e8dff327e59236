// Makes the manager's components reachable from other processes: an object
// for each, named in the naming service when one is configured, as
// "<host>.host_cxt/<instance>.rtc". The names are checked every second
// and bound again when the naming service lost them or was not there yet.
#pragma once

#include <omniORB4/Naming.hh>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "rtm/FaultReport.h"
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
  enum class Naming
  {
    Unnamed,  // to be registered once the naming service answers
    Named,
    Refused  // the name belongs to another component that can be reached
  };
  struct Entry
  {
    ComponentObject* object;
    Naming naming;
  };

  // With m_mutex held from here on.
  CosNaming::NamingContext_ptr hostContext();
  // again: not the component's first registration, which goes unreported.
  // False when the naming service did not answer.
  bool registerName(RTObject_impl& component, Entry& entry, bool again);
  void keepNames();

  Manager& m_manager;
  const bool m_useNaming;
  std::mutex m_mutex;
  CosNaming::NamingContext_var m_hostContext;
  FaultReport m_faults{kMiddlewareSource};
  std::map<RTObject_impl*, Entry> m_entries;
  std::condition_variable m_stopSignal;
  bool m_stopping = false;
  std::thread m_keeper;
};
}  // namespace RTC
