// A module whose initialiser registers no component type, so that a runner
// built on it cannot create its component.
#include "rtm/Manager.h"

extern "C" void NoFactoryModuleInit(RTC::Manager* manager) {}
