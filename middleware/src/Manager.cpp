/*
 * Hosts components in one process. init loads the defaults, then the -f files, then the -o
 * overrides, applies the port and broker settings, starts the broker and installs SIGINT and
 * SIGTERM handlers; later calls return the same manager. activateManager loads modules, runs the
 * init procedure, then creates, connects and activates the components that the settings name, in
 * that order. Each component comes from a registered factory, counted against its max_instance,
 * and gets its configuration, an execution context and an entry in the directory. runManager waits
 * for a signal or for shutdown, then deletes the components newest first.
 */
#include "rtm/Manager.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "OutputFailure.h"
#include "coil/stringutil.h"
#include "remote/ComponentDirectory.h"
#include "rtm/FaultReport.h"
#include "rtm/InPortBase.h"
#include "rtm/Orb.h"

namespace RTC
{
namespace
{
// The one manager that init hands out; terminate deletes it and clears this.
Manager* g_manager = nullptr;
// Set by the signal handler, read by runManager's thread.
std::atomic<bool> g_signalled{false};
static_assert(std::atomic<bool>::is_always_lock_free,
              "a signal handler may only set a lock-free atomic");

// Only sets the flag; runManager sees it on its next timed wake, since a handler cannot notify a
// condition variable.
void onTerminationSignal(int)
{
  g_signalled = true;
}

// One key and its value a line.
// clang-format off
const char* const kDefaults[] = {
    "exec_cxt.periodic.rate", "1000",
    "exec_cxt.periodic.type", "PeriodicExecutionContext",
    "manager.modules.load_path", "",
    "corba.endpoint", "127.0.0.1:",
    "corba.call_timeout_ms", "1000",
    "corba.max_message_bytes", "16777216",
    "port.inport.buffer_bytes", "67108864",
    "",
};
// clang-format on

// The whole number of unit that the setting key gives, no smaller than least;
// false with a message naming the key otherwise.
template <class Number>
bool readNumberSetting(const coil::Properties& config, const std::string& key,
                       const std::string& unit, Number least, Number& value, std::string& error)
{
  const std::string text = config.getProperty(key);
  if (coil::stringTo(value, text.c_str()) && value >= least)
    return true;
  // Example: corba.max_message_bytes with least 8192 and text 4096 gives "corba.max_message_bytes
  // must be a number of bytes from 8192 up, got '4096'".
  error = key + " must be a " +
          (least == 1 ? "positive number of " + unit
                      : "number of " + unit + " from " + std::to_string(least) + " up") +
          ", got '" + text + "'";
  return false;
}

std::string usageLine(const std::string& program, const std::string& operands)
{
  return "usage: " + program + " [-f FILE] [-o key:value]... [-ORBoption value]..." +
         (operands.empty() ? "" : " " + operands) + "\n";
}

const char* const kOptionHelp =
    "  -f FILE           read settings from FILE, one 'key: value' a line\n"
    "  -o key:value      one setting; these win over every file\n"
    "  -ORBoption value  an option for the broker (omniORB), such as -ORBendPoint\n"
    "  -h, --help        print this and exit\n";

// Blank lines and lines starting with # are skipped; a later line replaces an earlier key; a bad
// line stops reading and names the file and line, and the settings read before it stay in config.
bool readConfigFile(const std::string& path, coil::Properties& config, std::string& error)
{
  std::ifstream file(path);
  if (!file)
  {
    error = "cannot read configuration file " + path;
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(file, line); ++number)
  {
    const std::string text = coil::trim(line);
    if (text.empty() || text[0] == '#')
      continue;
    // The first colon splits, so "a: b:c" gives key a and value "b:c".
    const size_t colon = text.find(':');
    if (colon == std::string::npos || coil::trim(text.substr(0, colon)).empty())
    {
      error = path + ":" + std::to_string(number) + ": expected 'key: value', got '" + text + "'";
      return false;
    }
    config.setProperty(coil::trim(text.substr(0, colon)), coil::trim(text.substr(colon + 1)));
  }
  // getline also stops at end of file; only a read error fails here.
  if (file.bad())
  {
    error = "cannot read configuration file " + path;
    return false;
  }
  return true;
}

bool addOverride(const std::string& option, coil::Properties& config, std::string& error)
{
  // Same rule as a file line: the first colon splits and the key must not be empty.
  const size_t colon = option.find(':');
  if (colon == std::string::npos || coil::trim(option.substr(0, colon)).empty())
  {
    error = "-o expects key:value, got '" + option + "'";
    return false;
  }
  config.setProperty(coil::trim(option.substr(0, colon)), coil::trim(option.substr(colon + 1)));
  return true;
}

std::string executableDirectory()
{
  char path[4096];
  // readlink writes no terminator, so the returned length builds the string; on failure the result
  // is ".".
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0)
    return ".";
  const std::string full(path, static_cast<size_t>(length));
  // Everything before the last slash: /opt/app/bin/tool gives /opt/app/bin.
  return full.substr(0, full.rfind('/'));
}

// "Type?instance_name=name&key=value": the type and its parameters.
std::string parseComponentArguments(const std::string& arguments, coil::Properties& parameters)
{
  // Example: "Cam?instance_name=c1&gain=2" gives type Cam with instance_name c1 and gain 2; pairs
  // without '=' are ignored.
  const size_t question = arguments.find('?');
  for (const std::string& pair :
       coil::split(question == std::string::npos ? "" : arguments.substr(question + 1), '&'))
  {
    const size_t equals = pair.find('=');
    if (equals != std::string::npos)
      parameters.setProperty(pair.substr(0, equals), pair.substr(equals + 1));
  }
  // With no '?', substr up to npos takes the whole text as the type.
  return coil::trim(arguments.substr(0, question));
}

bool splitPortPath(const std::string& path, std::string& instance, std::string& port)
{
  // The first dot splits, so "cam.left.out" gives instance cam and port "left.out".
  const size_t dot = path.find('.');
  if (dot == std::string::npos)
    return false;
  instance = coil::trim(path.substr(0, dot));
  port = coil::trim(path.substr(dot + 1));
  return !instance.empty() && !port.empty();
}
}  // namespace

Manager* Manager::init(int argc, char** argv, const std::string& operands)
{
  // A second init returns the first manager and ignores its arguments.
  if (g_manager != nullptr)
    return g_manager;
  Manager* manager = new Manager();
  // Defaults first, so files and overrides replace them.
  manager->m_config = coil::Properties(kDefaults);
  std::string error;
  const char* program = argc > 0 && argv[0] ? argv[0] : "rtm";
  bool helpAsked = false;
  bool ok = manager->parseCommandLine(argc, argv, helpAsked, error);
  // Help wins over any error and exits before the broker starts: with 0, or with 1 if writing to
  // standard output failed.
  if (helpAsked)
  {
    std::cout << usageLine(program, operands) << kOptionHelp << std::flush;
    const std::string lost = standardOutputFailure();
    if (!lost.empty())
      std::cerr << program << ": " << lost << std::endl;
    std::exit(lost.empty() ? 0 : 1);
  }
  if (ok)
  {
    error = startBroker();
    ok = error.empty();
  }
  // A bad option and a broker that fails to start both exit with status 2 after the usage line.
  if (!ok)
  {
    std::cerr << program << ": " << error << std::endl;
    std::cerr << usageLine(program, operands) << std::flush;
    std::exit(2);
  }
  // From here on a termination request waits for runManager, which shuts
  // the components down in order.
  struct sigaction action = {};
  action.sa_handler = onTerminationSignal;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  manager->m_directory.reset(new ComponentDirectory(
      *manager, !manager->m_config.getProperty("corba.nameservers").empty()));
  g_manager = manager;
  return g_manager;
}

bool Manager::parseCommandLine(int argc, char** argv, bool& helpAsked, std::string& error)
{
  std::vector<std::string> orbOptions;
  std::vector<std::string> overrides;
  for (int i = 1; i < argc; ++i)
  {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "-h" || arg == "--help")
    {
      helpAsked = true;
      return true;
    }
    // Each of these takes the next argument as its value; every other argument fails, whether it
    // looks like an option or not.
    if (arg == "-f" || arg == "-o" || arg.compare(0, 4, "-ORB") == 0)
    {
      if (!hasValue)
      {
        error = "option " + arg + " needs a value";
        return false;
      }
      // -f files are read at once in command-line order, so a later file replaces an earlier one's
      // keys.
      const std::string value = argv[++i];
      if (arg == "-f")
      {
        if (!readConfigFile(value, m_config, error))
          return false;
      }
      else if (arg == "-o")
        overrides.push_back(value);
      else
      {
        orbOptions.push_back(arg);
        orbOptions.push_back(value);
      }
    }
    else
    {
      error = (arg.compare(0, 1, "-") == 0 ? "unknown option " : "unexpected argument ") + arg;
      return false;
    }
  }
  // Overrides win over every file, wherever they stand on the line.
  for (const std::string& option : overrides)
  {
    if (!addOverride(option, m_config, error))
      return false;
  }
  // Both run after every file and override, so they see the final settings; the in-port buffer
  // size is set before any port is built.
  return applyPortSettings(error) && applyBrokerSettings(orbOptions, error);
}

bool Manager::applyPortSettings(std::string& error)
{
  size_t bufferBytes = 0;
  if (!readNumberSetting(m_config, "port.inport.buffer_bytes", "bytes", size_t{1}, bufferBytes,
                         error))
    return false;
  InPortBase::setBufferBytes(bufferBytes);
  return true;
}

bool Manager::applyBrokerSettings(std::vector<std::string> orbOptions, std::string& error)
{
  unsigned int timeout = 0;
  unsigned int messageBytes = 0;
  // 8192: the smallest message limit the broker takes.
  if (!readNumberSetting(m_config, "corba.call_timeout_ms", "milliseconds", 1u, timeout, error) ||
      !readNumberSetting(m_config, "corba.max_message_bytes", "bytes", 8192u, messageBytes, error))
    return false;
  setCallTimeoutMs(timeout);
  // First, so that a -ORBgiopMaxMsgSize of the command line wins.
  orbOptions.insert(orbOptions.begin(), {"-ORBgiopMaxMsgSize", std::to_string(messageBytes)});
  orbOptions.push_back("-ORBendPoint");
  orbOptions.push_back("giop:tcp:" + m_config.getProperty("corba.endpoint"));
  const std::vector<std::string> nameServers =
      coil::split(m_config.getProperty("corba.nameservers"), ',');
  // Only the first name server becomes the initial NameService reference: "h1,h2" gives
  // corbaloc::h1/NameService.
  if (!nameServers.empty())
  {
    orbOptions.push_back("-ORBInitRef");
    orbOptions.push_back("NameService=corbaloc::" + nameServers.front() + "/NameService");
  }
  setOrbOptions(orbOptions);
  return true;
}

void Manager::terminate()
{
  // A call before init, or a second call, does nothing.
  if (g_manager == nullptr)
    return;
  // Components go before the manager that holds their factories and directory.
  g_manager->shutdownComponents();
  delete g_manager;
  g_manager = nullptr;
}

Manager::~Manager() = default;

void Manager::setModuleInitProc(ModuleInitProc proc)
{
  m_initProc = proc;
}

bool Manager::activateManager()
{
  // Every step runs even after a failure; ok is true only if all of them succeeded.
  bool ok = true;
  for (const std::string& module : listSetting("manager.modules.preload"))
    ok = load(module) && ok;
  // Runs after the preloads, so it sees whatever their initialisers did.
  if (m_initProc != nullptr)
    m_initProc(this);
  for (const std::string& type : listSetting("manager.components.precreate"))
  {
    if (createComponent(type.c_str()) == nullptr)
    {
      reportFault(kMiddlewareSource, "cannot create component " + type);
      ok = false;
    }
  }
  for (const std::string& link : listSetting("manager.components.preconnect"))
  {
    // Example: "cam0.out^view0.in" connects writer cam0.out to reader view0.in.
    const size_t caret = link.find('^');
    if (caret == std::string::npos)
    {
      reportFault(kMiddlewareSource,
                  "preconnect entry '" + link + "' is not writer.port^reader.port");
      ok = false;
      continue;
    }
    ok = connect(coil::trim(link.substr(0, caret)), coil::trim(link.substr(caret + 1))) && ok;
  }
  for (const std::string& name : listSetting("manager.components.preactivation"))
  {
    RTObject_impl* component = getComponent(name);
    if (component == nullptr)
    {
      reportFault(kMiddlewareSource, "cannot activate " + name + ": no such component");
      ok = false;
      continue;
    }
    // With a periodic context this waits until the context thread has performed the activation.
    const ReturnCode_t result = component->getExecutionContext().activate();
    if (result != RTC_OK)
    {
      reportFault(kMiddlewareSource, "activating " + name + " failed");
      ok = false;
    }
  }
  return ok;
}

void Manager::runManager(bool no_block)
{
  // With no_block nothing waits and no component is shut down here.
  if (no_block)
    return;
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The 100 ms timeout is what lets a signal be noticed, since the handler only sets
    // g_signalled.
    while (!m_shutdownRequested && !g_signalled)
      m_shutdownSignal.wait_for(lock, std::chrono::milliseconds(100));
  }
  shutdownComponents();
}

void Manager::shutdown()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_shutdownRequested = true;
  m_shutdownSignal.notify_all();
}

bool Manager::registerFactory(coil::Properties& profile, RtcNewFunc newFunc,
                              RtcDeleteFunc deleteFunc)
{
  const std::string type = profile.getProperty("type_name");
  // A type registers once; a second registration fails and keeps the first factory.
  if (type.empty() || newFunc == nullptr || deleteFunc == nullptr)
    return false;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_factories.count(type) != 0)
    return false;
  std::unique_ptr<Factory> factory(new Factory);
  factory->profile = profile;
  factory->create = newFunc;
  factory->destroy = deleteFunc;
  m_factories[type] = std::move(factory);
  return true;
}

RTObject_impl* Manager::createComponent(const char* arguments)
{
  coil::Properties parameters;
  // Null arguments count as empty, and an empty type finds no factory.
  const std::string type = parseComponentArguments(arguments ? arguments : "", parameters);
  Factory* factory;
  std::string instance = parameters.getProperty("instance_name");
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_factories.find(type);
    if (found == m_factories.end())
    {
      reportFault(kMiddlewareSource, "no component type " + type + " is registered");
      return nullptr;
    }
    factory = found->second.get();
    // A max_instance that leaves this at 0 or below sets no limit.
    int maxInstance = 0;
    coil::stringTo(maxInstance, factory->profile.getProperty("max_instance").c_str());
    if (maxInstance > 0 && factory->created >= maxInstance)
    {
      reportFault(kMiddlewareSource,
                  type + " allows " + std::to_string(maxInstance) + " instance(s)");
      return nullptr;
    }
    auto taken = [this](const std::string& name) {
      return std::any_of(m_components.begin(), m_components.end(), [&name](const Hosted& h) {
        return h.component->getInstanceName() == name;
      });
    };
    // Example: type Cam with Cam0 taken and no name given: the loop tries Cam0, then settles on
    // Cam1.
    if (instance.empty())
    {
      for (int n = 0; instance.empty() || taken(instance); ++n)
        instance = type + std::to_string(n);
    }
    else if (taken(instance))
    {
      reportFault(kMiddlewareSource, "a component named " + instance + " exists already");
      return nullptr;
    }
    // Counted under the lock before the slow creation, so two creations cannot both pass
    // max_instance; undone if initialisation fails.
    ++factory->created;
  }

  coil::Properties properties = factory->profile;
  properties.setProperty("instance_name", instance);
  // Later sources win: the profile's conf.default, then <type>.conf.default, then
  // <instance>.conf.default of the settings; gain 1 in the profile and Cam0.conf.default.gain 3
  // gives Cam0 a gain of 3.
  coil::Properties active = factory->profile.getNode("conf.default");
  active << m_config.getNode(type + ".conf.default")
         << m_config.getNode(instance + ".conf.default");

  RTObject_impl* component = factory->create(this);
  bool initialised = false;
  if (component != nullptr)
  {
    component->setProperties(properties);
    initialised = component->initialize(active);
  }
  // A null from the factory counts as a failed initialisation.
  if (!initialised)
  {
    reportFault(kMiddlewareSource, instance + ": onInitialize failed");
    if (component != nullptr)
      factory->destroy(component);
    std::lock_guard<std::mutex> lock(m_mutex);
    --factory->created;
    return nullptr;
  }

  double rate = 0;
  // A rate set for the instance overrides the global one.
  const std::string rateText = m_config.getProperty(instance + ".exec_cxt.periodic.rate",
                                                    m_config.getProperty("exec_cxt.periodic.rate"));
  // Beyond these a context would spin, or wait for ever.
  if (!coil::stringTo(rate, rateText.c_str()) || !(rate >= 0.001 && rate <= 1e6))
  {
    reportFault(kMiddlewareSource, instance + ": exec_cxt.periodic.rate '" + rateText +
                                       "' is not a rate from 0.001 to 1000000 Hz; using 1000");
    rate = 1000;
  }
  // The context type is read only from the global setting, for every component.
  const bool stepped = m_config.getProperty("exec_cxt.periodic.type") == "StepExecutionContext";
  component->startExecution(rate, stepped);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Listed only once its context is running, so getComponent never finds a half-built component.
    m_components.push_back(Hosted{component, factory});
  }
  m_directory->publish(*component);
  return component;
}

std::vector<std::string> Manager::listSetting(const std::string& key) const
{
  // Empty items, from doubled or trailing commas, are dropped.
  std::vector<std::string> items = coil::split(m_config.getProperty(key), ',');
  items.erase(std::remove(items.begin(), items.end(), std::string()), items.end());
  return items;
}

std::vector<std::string> Manager::moduleSearchPath() const
{
  std::vector<std::string> path = listSetting("manager.modules.load_path");
  // Directories from the settings come before the working directory and the program's own
  // directory.
  path.push_back(".");
  path.push_back(executableDirectory());
  return path;
}

bool Manager::load(const std::string& moduleName)
{
  // Example: "libcam.so" gives base libcam, searched as libcam.so and liblibcam.so with
  // initialiser libcamInit; "plugins/libcam.so" is opened as given and gives base cam with
  // initialiser camInit.
  std::string base = moduleName.substr(moduleName.rfind('/') + 1);
  if (base.size() > 3 && base.compare(base.size() - 3, 3, ".so") == 0)
    base.erase(base.size() - 3);
  if (base.compare(0, 3, "lib") == 0 && base.size() > 3 &&
      moduleName.find('/') != std::string::npos)
    base.erase(0, 3);

  std::vector<std::string> candidates;
  if (moduleName.find('/') != std::string::npos)
    candidates.push_back(moduleName);
  else
  {
    for (const std::string& dir : moduleSearchPath())
    {
      candidates.push_back(dir + "/" + base + ".so");
      candidates.push_back(dir + "/lib" + base + ".so");
    }
  }

  void* handle = nullptr;
  std::string lastError = "not found";
  for (const std::string& file : candidates)
  {
    // Absent files are skipped, so lastError comes only from a file that exists but fails to load.
    if (access(file.c_str(), F_OK) != 0)
      continue;
    // RTLD_NOW resolves every symbol now, so an unresolved one fails here rather than later;
    // RTLD_LOCAL keeps the module's symbols out of the global namespace.
    handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr)
      break;
    lastError = dlerror();
  }
  if (handle == nullptr)
  {
    reportFault(kMiddlewareSource, "cannot load module " + moduleName + ": " + lastError);
    return false;
  }
  const std::string initName = base + "Init";
  auto init = reinterpret_cast<ModuleInitProc>(dlsym(handle, initName.c_str()));
  if (init == nullptr)
  {
    reportFault(kMiddlewareSource, "module " + moduleName + " has no initialiser " + initName);
    return false;
  }
  init(this);
  return true;
}

bool Manager::connect(const std::string& writer, const std::string& reader)
{
  std::string writerInstance, writerPort, readerInstance, readerPort;
  if (!splitPortPath(writer, writerInstance, writerPort) ||
      !splitPortPath(reader, readerInstance, readerPort))
  {
    reportFault(kMiddlewareSource,
                "cannot connect " + writer + " to " + reader + ": ports are named instance.port");
    return false;
  }
  RTObject_impl* from = getComponent(writerInstance);
  RTObject_impl* to = getComponent(readerInstance);
  OutPortBase* out = from ? from->getOutPort(writerPort) : nullptr;
  InPortBase* in = to ? to->getInPort(readerPort) : nullptr;
  std::string missing;
  // Only the first missing piece is reported, writer before reader, component before port.
  if (from == nullptr)
    missing = "no component " + writerInstance;
  else if (out == nullptr)
    missing = writerInstance + " has no out-port " + writerPort;
  else if (to == nullptr)
    missing = "no component " + readerInstance;
  else if (in == nullptr)
    missing = readerInstance + " has no in-port " + readerPort;
  if (!missing.empty())
  {
    reportFault(kMiddlewareSource, "cannot connect " + writer + " to " + reader + ": " + missing);
    return false;
  }
  if (!out->connect(*in))
  {
    reportFault(kMiddlewareSource, "cannot connect " + writer + " (" + out->dataType() + ") to " +
                                       reader + " (" + in->dataType() + "): the data types differ");
    return false;
  }
  return true;
}

void Manager::deleteComponent(RTObject_impl* component)
{
  Factory* factory = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = std::find_if(m_components.begin(), m_components.end(),
                           [component](const Hosted& h) { return h.component == component; });
    // An unknown or already deleted component is ignored, so deleting twice does nothing.
    if (it == m_components.end())
      return;
    factory = it->factory;
    // Removed under the lock first, so no other call finds it while it is finalized.
    m_components.erase(it);
  }
  m_directory->withdraw(*component);
  component->finalize();
  factory->destroy(component);
  std::lock_guard<std::mutex> lock(m_mutex);
  // Frees a place under max_instance.
  --factory->created;
}

void Manager::shutdownComponents()
{
  // The newest first, so that what was built on others goes before them.
  for (;;)
  {
    RTObject_impl* newest;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_components.empty())
        return;
      // Read anew each turn and deleted outside the lock, since deleteComponent takes the mutex
      // itself.
      newest = m_components.back().component;
    }
    deleteComponent(newest);
  }
}

RTObject_impl* Manager::getComponent(const std::string& instanceName) const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  for (const Hosted& hosted : m_components)
  {
    // createComponent refuses a duplicate name, so the first match is the only one.
    if (hosted.component->getInstanceName() == instanceName)
      return hosted.component;
  }
  return nullptr;
}

std::vector<RTObject_impl*> Manager::getComponents() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  // A copy taken under the lock; a component in it can still be deleted after the lock is
  // released.
  std::vector<RTObject_impl*> all;
  for (const Hosted& hosted : m_components)
    all.push_back(hosted.component);
  return all;
}
}  // namespace RTC
