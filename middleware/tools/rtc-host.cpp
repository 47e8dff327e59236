// rtc-host: a manager that loads the modules named on its command line and
// creates one component of each, on top of what its configuration asks for.
//
//   rtc-host [-f FILE] [-o key:value]... [MODULE]...

#include <string>
#include <vector>

#include "rtm/Manager.h"
#include "rtm/Orb.h"

int main(int argc, char** argv)
{
  std::vector<char*> managerArgs{argv[0]};
  std::string modules;
  std::string types;
  for (int i = 1; i < argc; ++i)
  {
    const std::string arg = argv[i];
    if (arg[0] == '-')
    {
      managerArgs.push_back(argv[i]);
      if (i + 1 < argc)
        managerArgs.push_back(argv[++i]);
    }
    else
    {
      modules += (modules.empty() ? "" : ",") + arg;
      // A module given as a path holds the type of its file's name.
      std::string type = arg.substr(arg.rfind('/') + 1);
      if (type.size() > 3 && type.compare(type.size() - 3, 3, ".so") == 0)
        type.erase(type.size() - 3);
      types += (types.empty() ? "" : ",") + type;
    }
  }
  RTC::Manager* manager =
      RTC::Manager::init(static_cast<int>(managerArgs.size()), managerArgs.data(), "[MODULE]...");
  coil::Properties& config = manager->getConfig();
  const auto append = [&config](const char* key, const std::string& more) {
    const std::string listed = config.getProperty(key);
    config.setProperty(key, listed.empty() ? more : more.empty() ? listed : listed + "," + more);
  };
  append("manager.modules.preload", modules);
  append("manager.components.precreate", types);
  // A system with a piece missing is not worth running.
  const bool complete = manager->activateManager();
  if (complete)
    manager->runManager(false);
  RTC::Manager::terminate();
  const int status = complete ? 0 : 1;
  RTC::shutdownOrb(status);
  return status;
}
