// Hosts one component in a manager process of its own. Each build names the
// module initialiser (COMPONENT_MODULE_INIT) and the component's type name
// (COMPONENT_TYPE_NAME).
#include <cstdlib>
#include <iostream>

#include "rtm/Manager.h"
#include "rtm/Orb.h"

extern "C" void COMPONENT_MODULE_INIT(RTC::Manager* manager);

namespace
{
void componentModuleInit(RTC::Manager* manager)
{
  COMPONENT_MODULE_INIT(manager);
  if (manager->createComponent(COMPONENT_TYPE_NAME) == nullptr)
  {
    std::cerr << "Component create failed." << std::endl;
    std::abort();
  }
}
}  // namespace

int main(int argc, char** argv)
{
  RTC::Manager* manager = RTC::Manager::init(argc, argv);
  manager->setModuleInitProc(componentModuleInit);
  manager->activateManager();
  manager->runManager(false);
  RTC::Manager::terminate();
  RTC::shutdownOrb(0);
  return 0;
}
