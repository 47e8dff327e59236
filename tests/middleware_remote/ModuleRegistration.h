// What a test module's initialiser does: registers its component type with
// the manager, with a create/delete pair made for the class.
#pragma once

#include "coil/Properties.h"
#include "rtm/Manager.h"

namespace remote_test
{
template <class Component>
RTC::RTObject_impl* createComponent(RTC::Manager* manager)
{
  return new Component(manager);
}

inline void deleteComponent(RTC::RTObject_impl* component)
{
  delete component;
}

// spec: the profile's key and value texts, ended by an empty text.
template <class Component>
void registerComponent(RTC::Manager* manager, const char* const spec[])
{
  coil::Properties profile(spec);
  manager->registerFactory(profile, createComponent<Component>, deleteComponent);
}
}  // namespace remote_test
