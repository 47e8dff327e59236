// What every stand-in module shares: its profile's common entries and its
// factory pair.
#pragma once

#include <string>

#include "coil/Properties.h"
#include "rtm/Manager.h"

namespace peers
{
// Registers Component under typeName; defaults are the configuration keys
// and default texts, in pairs, ended by an empty text.
template <class Component>
void registerPeer(RTC::Manager* manager, const char* typeName, const char* description,
                  const char* const defaults[])
{
  // One key and its value a line.
  // clang-format off
  const char* const common[] = {
      "implementation_id", typeName,
      "type_name", typeName,
      "description", description,
      "version", "1.0.0",
      "vendor", "Ostrivane",
      "category", "peer",
      "activity_type", "PERIODIC",
      "kind", "DataFlowComponent",
      "max_instance", "1",
      "language", "C++",
      "lang_type", "compile",
      "",
  };
  // clang-format on
  coil::Properties profile(common);
  for (size_t i = 0; defaults[i][0] != '\0'; i += 2)
    profile.setProperty(std::string("conf.default.") + defaults[i], defaults[i + 1]);
  manager->registerFactory(
      profile, [](RTC::Manager* m) -> RTC::RTObject_impl* { return new Component(m); },
      [](RTC::RTObject_impl* component) { delete component; });
}
}  // namespace peers
