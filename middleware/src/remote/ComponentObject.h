// A component as an object of the broker: what the control tool reaches.
#pragma once

#include <rtm/idl/generated/Remote.hh>

#include <shared_mutex>

#include "rtm/RTObject.h"

namespace RTC
{
class Manager;

class ComponentObject : public POA_RTCRemote::ComponentControl
{
public:
  ComponentObject(RTObject_impl& component, Manager& manager);
  // Lets go of the component before it is deleted; calls after this find
  // nothing, neither the component nor its manager, which goes after it.
  void release();

  char* instanceName() override;
  char* typeName() override;
  LifeCycleState state() override;
  RTCRemote::PortProfileList* ports() override;
  RTCRemote::InPortControl_ptr inPort(const char* name) override;
  RTCRemote::OutPortControl_ptr outPort(const char* name) override;
  ReturnCode_t activate() override;
  ReturnCode_t deactivate() override;
  ReturnCode_t reset() override;
  RTCRemote::ConfigEntryList* configuration() override;
  RTCRemote::ConfigChange setConfiguration(const char* key, const char* value,
                                           CORBA::String_out inForce) override;
  void exitManager() override;

private:
  // Runs use on the component, or throws OBJECT_NOT_EXIST once it is gone.
  template <class Use>
  auto withComponent(Use use) -> decltype(use(std::declval<RTObject_impl&>()));

  std::shared_mutex m_mutex;
  RTObject_impl* m_component;
  Manager& m_manager;
};
}  // namespace RTC
