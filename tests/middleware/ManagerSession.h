// The process's manager, started from command-line texts for one test and
// shut down with everything it hosts when the test ends.
#pragma once

#include <string>
#include <vector>

#include "rtm/Manager.h"

namespace middleware_test
{
// Manager::init with "test" as the program name followed by options.
inline RTC::Manager* initManager(std::vector<std::string> options)
{
  options.insert(options.begin(), "test");
  std::vector<char*> argv;
  for (std::string& option : options)
    argv.push_back(&option[0]);
  argv.push_back(nullptr);
  return RTC::Manager::init(static_cast<int>(options.size()), argv.data());
}

// Options that find the test modules and let the test step every component.
inline std::vector<std::string> steppedModuleOptions()
{
  return {"-o", "manager.modules.load_path:" BIN_DIR, "-o",
          "exec_cxt.periodic.type:StepExecutionContext"};
}

class ManagerSession
{
public:
  explicit ManagerSession(const std::vector<std::string>& options)
  {
    RTC::Manager::terminate();
    m_manager = initManager(options);
  }
  ~ManagerSession() { RTC::Manager::terminate(); }
  ManagerSession(const ManagerSession&) = delete;
  ManagerSession& operator=(const ManagerSession&) = delete;

  RTC::Manager* operator->() { return m_manager; }
  RTC::Manager& operator*() { return *m_manager; }

private:
  RTC::Manager* m_manager;
};
}  // namespace middleware_test
