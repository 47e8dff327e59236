/*
 * Runs a small distributed system for a test: a naming service on a reserved loopback port, host
 * processes that register their components with it, and rtc-ctl runs aimed at it. Every child
 * process logs under the scratch directory, with a name numbered in the order the processes
 * started. Components are found through the naming service by the path "<host
 * name>.host_cxt/<instance>.rtc", and every reference handed out has bounded calls. The destructor
 * asks every host to stop before it stops the naming service.
 */
#include "RemoteSystem.h"

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "rtm/Orb.h"

namespace remote_test
{
namespace
{
// found with its calls bounded; throws with missing when it is nil.
template <class Interface>
typename Interface::_ptr_type bounded(typename Interface::_ptr_type found,
                                      const std::string& missing)
{
  // The _var owns found, so a nil one is released when the exception leaves; _retn passes
  // ownership to the caller.
  typename Interface::_var_type object = found;
  if (CORBA::is_nil(object))
    throw std::runtime_error(missing);
  RTC::boundCalls(object.in());
  return object._retn();
}

std::string hostName()
{
  char host[256] = "";
  // One byte is kept back, so the zeroed buffer stays terminated even when the name is cut short.
  gethostname(host, sizeof(host) - 1);
  return host;
}
}  // namespace

std::string describe(const ToolResult& result)
{
  return "`" + result.command + "` exited with " + std::to_string(result.exitCode) +
         "\nits standard error:\n" + result.err + "its standard output:\n" + result.out + "\n";
}

ToolResult runToEnd(const std::string& program, const std::vector<std::string>& args,
                    const std::string& logBase, std::chrono::milliseconds patience,
                    const std::optional<OutputRedirect>& redirect)
{
  ChildProcess tool(program, args, logBase, redirect);
  const int exitCode = tool.wait(patience);
  std::string command = program;
  for (const std::string& arg : args)
    command += " " + arg;
  return ToolResult{command, exitCode, tool.output(), tool.errors()};
}

size_t occurrences(const std::string& text, const std::string& part)
{
  size_t count = 0;
  // The search resumes past each match, so matches never overlap: "aa" in "aaaa" counts 2, not 3.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
    ++count;
  return count;
}

::testing::AssertionResult succeeded(const ToolResult& result)
{
  // Returned as an AssertionResult, so that EXPECT_TRUE(succeeded(...)) prints the command's exit
  // code and output when it fails.
  if (result.exitCode == 0)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << describe(result);
}

RemoteSystem::RemoteSystem()
{
  // The test's own calls, like rtc-ctl's, wait as long as a busy machine
  // needs; the managers keep their own short time-out.
  RTC::setCallTimeoutMs(30000);
  RTC::rootPoa();
  // A program outside the tests may hold the reserved port.
  for (int attempt = 0; attempt < 3; ++attempt)
  {
    m_namingService.reset();
    // The new reservation is taken before reset releases the old one, and the old lock is still
    // held. So the retry gets a different port from the one that just failed.
    m_port.reset(new PortReservation);
    if (launchNamingService())
      return;
  }
  // This describes the third and last naming-service process.
  throw std::runtime_error("omniNames did not start: " + m_namingService->describe());
}

bool RemoteSystem::launchNamingService()
{
  const std::string port = std::to_string(m_port->port());
  // logBase numbers the directory, so each launch, startFreshNamingService's included, starts with
  // an empty data directory and no stored names.
  const std::string dataDir = logBase("names");
  std::filesystem::create_directory(dataDir);
  m_nameServer = "127.0.0.1:" + port;
  m_namingService.reset(new ChildProcess(
      "omniNames",
      {"-start", port, "-datadir", dataDir, "-ORBendPoint", "giop:tcp:" + m_nameServer},
      logBase("omniNames")));
  CORBA::Object_var object =
      RTC::orb()->string_to_object(("corbaloc::" + m_nameServer + "/NameService").c_str());
  // Bounded calls let _narrow fail quickly, instead of hanging, while omniNames is not yet
  // listening.
  RTC::boundCalls(object);
  return eventually(
             [&] {
               // An exited process ends the wait early; the running() check after eventually then
               // turns this into false.
               if (!m_namingService->running())
                 return true;
               try
               {
                 m_root = CosNaming::NamingContext::_narrow(object);
                 return !CORBA::is_nil(m_root);
               }
               catch (const CORBA::Exception&)
               {
                 // The service is not answering yet, so the wait goes on.
                 return false;
               }
             },
             kStartUpPatience) &&
         m_namingService->running();
}

void RemoteSystem::stopNamingService()
{
  // m_root still refers to the old service until a later launch narrows a new one.
  m_namingService.reset();
}

void RemoteSystem::startFreshNamingService()
{
  stopNamingService();
  // This relaunches on the same reserved port and address, so hosts configured with m_nameServer
  // reach the new service.
  if (!launchNamingService())
    throw std::runtime_error("omniNames did not start again on " + m_nameServer + ": " +
                             m_namingService->describe());
}

CosNaming::NamingContext_ptr RemoteSystem::newContext()
{
  // The new context is bound under no name; bindHostContext binds it.
  return m_root->new_context();
}

void RemoteSystem::bindHostContext(const std::string& host, CosNaming::NamingContext_ptr context)
{
  CosNaming::Name name;
  name.length(1);
  name[0].id = host.c_str();
  name[0].kind = "host_cxt";
  m_root->bind_context(name, context);
}

RemoteSystem::~RemoteSystem()
{
  // The managers withdraw their names on the way out, so the naming
  // service goes last.
  for (auto& host : m_hosts)
    host.second->requestStop();
  // Every host gets its stop request before the first one is destroyed.
  m_hosts.clear();
  m_namingService.reset();
}

std::string RemoteSystem::logBase(const std::string& name)
{
  // For example, the third call, with "names", gives "<scratch>/3-names".
  return m_scratch.path() + "/" + std::to_string(++m_logCount) + "-" + name;
}

std::unique_ptr<ChildProcess> RemoteSystem::launchHost(
    const std::string& instance, const std::string& module,
    const std::vector<std::string>& settings, const std::string& program,
    const std::vector<std::string>& brokerOptions, const std::vector<std::string>& wrapper)
{
  // For instance "W" and module "Echo", this preloads Echo, precreates "Echo?instance_name=W" and
  // preactivates W, all registered with m_nameServer.
  std::vector<std::string> args{
      "-o", "corba.nameservers:" + m_nameServer,
      "-o", "manager.modules.load_path:" BIN_DIR,
      "-o", "manager.modules.preload:" + module,
      "-o", "manager.components.precreate:" + module + "?instance_name=" + instance,
      "-o", "manager.components.preactivation:" + instance};
  for (const std::string& setting : settings)
  {
    args.push_back("-o");
    args.push_back(setting);
  }
  // The broker options follow every -o setting.
  args.insert(args.end(), brokerOptions.begin(), brokerOptions.end());
  return std::unique_ptr<ChildProcess>(new ChildProcess(
      BIN_DIR "/" + program, args, logBase("host-" + instance), std::nullopt, wrapper));
}

ChildProcess& RemoteSystem::startHost(const std::string& instance, const std::string& module,
                                      const std::vector<std::string>& settings,
                                      const std::string& program,
                                      const std::vector<std::string>& brokerOptions,
                                      const std::vector<std::string>& wrapper)
{
  // A host of the same name before it is a dead one that a test replaces.
  std::unique_ptr<ChildProcess>& host = m_hosts[instance];
  // The new host is launched before the assignment destroys a previous process of that instance.
  host = launchHost(instance, module, settings, program, brokerOptions, wrapper);
  // If this throws, the host stays in m_hosts, so the destructor still stops it.
  waitUntilActive(instance, *host);
  return *host;
}

void RemoteSystem::waitUntilActive(const std::string& instance, ChildProcess& host)
{
  std::string lastAnswer = "no answer yet";
  const bool active = eventually(
      [&] {
        if (!host.running())
          return true;
        try
        {
          RTCRemote::ComponentControl_var control = component(instance);
          lastAnswer = "named, not Active yet";
          // The state call is bounded, because component() bounds the reference.
          return control->state() == RTC::ACTIVE_STATE;
        }
        catch (const CORBA::Exception& e)
        {
          // Not named yet, or the name is still that of a dead host.
          lastAnswer = std::string("CORBA::") + e._name();
          return false;
        }
      },
      kStartUpPatience);
  // Both a time-out and an exited host throw. The message carries the last answer seen and the
  // host's own description.
  if (!active || !host.running())
    throw std::runtime_error("the host of " + instance + " did not come up: waited " +
                             std::to_string(kStartUpPatience.count()) + " s for " + instance +
                             " to be Active through the naming service at " + m_nameServer +
                             " (last answer: " + lastAnswer + ")\n" + host.describe());
}

ChildProcess& RemoteSystem::host(const std::string& instance)
{
  // at() throws std::out_of_range for an instance that was never started.
  return *m_hosts.at(instance);
}

std::vector<std::string> RemoteSystem::ctlArguments(const std::vector<std::string>& args) const
{
  std::vector<std::string> all{"-n", m_nameServer};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

std::unique_ptr<ChildProcess> RemoteSystem::startCtl(const std::vector<std::string>& args,
                                                     const std::optional<OutputRedirect>& redirect)
{
  // Unlike ctl, this does not wait; the caller owns the running process.
  return std::unique_ptr<ChildProcess>(
      new ChildProcess(BIN_DIR "/rtc-ctl", ctlArguments(args), logBase("rtc-ctl"), redirect));
}

ToolResult RemoteSystem::ctl(const std::vector<std::string>& args,
                             const std::optional<OutputRedirect>& redirect)
{
  // Runs rtc-ctl to its end, waiting at most kStartUpPatience.
  return runToEnd(BIN_DIR "/rtc-ctl", ctlArguments(args), logBase("rtc-ctl"), kStartUpPatience,
                  redirect);
}

RTCRemote::ComponentControl_ptr RemoteSystem::component(const std::string& instance)
{
  CosNaming::Name name;
  name.length(2);
  name[0].id = hostName().c_str();
  name[0].kind = "host_cxt";
  name[1].id = instance.c_str();
  name[1].kind = "rtc";
  // resolve raises a CORBA exception while the name is unbound, which waitUntilActive catches and
  // retries.
  CORBA::Object_var object = m_root->resolve(name);
  RTCRemote::ComponentControl_var control = RTCRemote::ComponentControl::_narrow(object);
  RTC::boundCalls(control.in());
  return control._retn();
}

RTCRemote::InPortControl_ptr RemoteSystem::inPort(const std::string& instance,
                                                  const std::string& port)
{
  RTCRemote::ComponentControl_var control = component(instance);
  return bounded<RTCRemote::InPortControl>(control->inPort(port.c_str()),
                                           instance + " has no in-port " + port);
}

RTCRemote::OutPortControl_ptr RemoteSystem::outPort(const std::string& instance,
                                                    const std::string& port)
{
  RTCRemote::ComponentControl_var control = component(instance);
  return bounded<RTCRemote::OutPortControl>(control->outPort(port.c_str()),
                                            instance + " has no out-port " + port);
}

std::vector<std::string> RemoteSystem::connectionsOf(const std::string& instance,
                                                     const std::string& port)
{
  RTCRemote::ComponentControl_var control = component(instance);
  RTCRemote::PortProfileList_var ports = control->ports();
  std::vector<std::string> texts;
  for (CORBA::ULong i = 0; i < ports->length(); ++i)
  {
    // Ports are matched by name; the connection texts of every port with that name are gathered.
    if (port != ports[i].name.in())
      continue;
    for (CORBA::ULong k = 0; k < ports[i].connections.length(); ++k)
      texts.push_back(ports[i].connections[k].in());
  }
  return texts;
}

bool RemoteSystem::lists(const std::string& instance, const std::string& port,
                         const std::string& part)
{
  for (const std::string& text : connectionsOf(instance, port))
  {
    if (text.find(part) != std::string::npos)
      return true;
  }
  return false;
}

bool RemoteSystem::waitForConnection(const std::string& instance, const std::string& port,
                                     const std::string& part)
{
  // Polls with eventually's default patience until some connection text of the port contains part.
  return eventually([&] { return lists(instance, port, part); });
}

unsigned long RemoteSystem::droppedAt(const std::string& instance, const std::string& port)
{
  RTCRemote::ComponentControl_var control = component(instance);
  RTCRemote::PortProfileList_var ports = control->ports();
  for (CORBA::ULong i = 0; i < ports->length(); ++i)
  {
    if (port == ports[i].name.in())
      return ports[i].dropped;
  }
  // A port that isn't found gives 0, the same as a port that dropped nothing.
  return 0;
}
}  // namespace remote_test
