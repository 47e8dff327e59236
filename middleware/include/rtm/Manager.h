// The manager: configuration, module loading, component factories and the
// life of every component of the process.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "coil/Properties.h"
#include "rtm/RTObject.h"

namespace RTC
{
class Manager;
class ComponentDirectory;
typedef RTObject_impl* (*RtcNewFunc)(Manager* manager);
typedef void (*RtcDeleteFunc)(RTObject_impl* component);
typedef void (*ModuleInitProc)(Manager* manager);

class Manager
{
public:
  // Reads the command line (-f FILE, -o key:value, -ORB... broker options)
  // and gives the process's manager. The broker's settings (corba.*) count
  // only when no port was made in the process before. A bad option or configuration file ends
  // the process with a message on standard error and exit status 2; -h or
  // --help ends it with the usage on standard output and status 0 (1 with a
  // message when standard output does not take it), before the broker
  // starts. operands is what the program's usage shows after the
  // options, such as "[MODULE]...".
  static Manager* init(int argc, char** argv, const std::string& operands = "");
  // Shuts the manager down, if there is one, and forgets it, so that the
  // next init starts afresh.
  static void terminate();

  void setModuleInitProc(ModuleInitProc proc);
  // Loads the preload modules, calls the module-initialisation procedure,
  // then creates, connects and activates what the configuration names.
  // False when any of these steps failed; the others are still done.
  bool activateManager();
  // Without no_block, serves until SIGINT, SIGTERM or shutdown(), then
  // deactivates, finalises and deletes every component and returns.
  void runManager(bool no_block = false);
  // Asks a blocked runManager to return; safe from any thread.
  void shutdown();

  bool registerFactory(coil::Properties& profile, RtcNewFunc newFunc, RtcDeleteFunc deleteFunc);
  // "Type" or "Type?instance_name=name"; null for an unknown type, a full
  // max_instance count or a failed onInitialize.
  RTObject_impl* createComponent(const char* arguments);
  // Loads <name>.so from the module search path and calls <name>Init.
  bool load(const std::string& moduleName);
  // "instance.port" of an out-port and of an in-port of this process.
  bool connect(const std::string& writer, const std::string& reader);
  // Deactivates, finalises and deletes one component.
  void deleteComponent(RTObject_impl* component);

  RTObject_impl* getComponent(const std::string& instanceName) const;
  std::vector<RTObject_impl*> getComponents() const;
  coil::Properties& getConfig() { return m_config; }

private:
  Manager() = default;
  ~Manager();
  // False with error for a bad command line; true with helpAsked, and the
  // rest of the line unread, at -h or --help.
  bool parseCommandLine(int argc, char** argv, bool& helpAsked, std::string& error);
  bool applyPortSettings(std::string& error);
  bool applyBrokerSettings(std::vector<std::string> orbOptions, std::string& error);
  void shutdownComponents();
  // A comma-separated setting, without empty entries.
  std::vector<std::string> listSetting(const std::string& key) const;
  std::vector<std::string> moduleSearchPath() const;

  struct Factory
  {
    coil::Properties profile;
    RtcNewFunc create;
    RtcDeleteFunc destroy;
    int created = 0;
  };
  struct Hosted
  {
    RTObject_impl* component;
    Factory* factory;
  };

  coil::Properties m_config;
  std::unique_ptr<ComponentDirectory> m_directory;
  ModuleInitProc m_initProc = nullptr;
  mutable std::mutex m_mutex;
  std::map<std::string, std::unique_ptr<Factory>> m_factories;
  std::vector<Hosted> m_components;
  std::condition_variable m_shutdownSignal;
  bool m_shutdownRequested = false;
};
}  // namespace RTC
