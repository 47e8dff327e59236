// Hosts one component in a fresh manager whose execution context the test
// steps by hand: no thread, each tick() is one period.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtm/Manager.h"

namespace testing_support
{
class ComponentHarness
{
public:
  // moduleInit registers the type; overrides are manager "key:value" texts
  // such as "ScanCluster.conf.default.scan_count:100".
  ComponentHarness(RTC::ModuleInitProc moduleInit, const char* typeName,
                   std::vector<std::string> overrides = {})
  {
    RTC::Manager::terminate();
    std::vector<std::string> args{"harness", "-o", "exec_cxt.periodic.type:StepExecutionContext"};
    for (const std::string& option : overrides)
    {
      args.push_back("-o");
      args.push_back(option);
    }
    std::vector<char*> argv;
    for (std::string& arg : args)
      argv.push_back(&arg[0]);
    m_manager = RTC::Manager::init(static_cast<int>(argv.size()), argv.data());
    moduleInit(m_manager);
    m_component = m_manager->createComponent(typeName);
  }
  ~ComponentHarness() { RTC::Manager::terminate(); }

  RTC::Manager& manager() { return *m_manager; }
  // Null when the manager could not create the component.
  RTC::RTObject_impl* component() { return m_component; }

  RTC::ReturnCode_t activate() { return context().activate(); }
  RTC::ReturnCode_t deactivate() { return context().deactivate(); }
  RTC::ReturnCode_t reset() { return context().reset(); }
  RTC::LifeCycleState state() { return context().state(); }
  void tick(int periods = 1)
  {
    for (int i = 0; i < periods; ++i)
      context().tick();
  }
  // Applied before the next tick or state change, as the control tool's are;
  // false when the component has no such key.
  bool configure(const std::string& key, const std::string& value)
  {
    return m_component->configuration().requestChange(key, value).verdict !=
           RTC::ConfigAdmin::Change::NoSuchKey;
  }

  RTC::InPortBase& inPort(const std::string& name)
  {
    RTC::InPortBase* port = m_component->getInPort(name);
    if (port == nullptr)
      throw std::runtime_error("no in-port " + name);
    return *port;
  }
  RTC::OutPortBase& outPort(const std::string& name)
  {
    RTC::OutPortBase* port = m_component->getOutPort(name);
    if (port == nullptr)
      throw std::runtime_error("no out-port " + name);
    return *port;
  }

private:
  RTC::ExecutionContext& context() { return m_component->getExecutionContext(); }

  RTC::Manager* m_manager = nullptr;
  RTC::RTObject_impl* m_component = nullptr;
};
}  // namespace testing_support
