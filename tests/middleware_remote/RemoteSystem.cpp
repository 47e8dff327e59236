#include "RemoteSystem.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "rtm/Orb.h"

namespace remote_test
{
namespace
{
const auto kPatience = std::chrono::seconds(10);
const auto kPollInterval = std::chrono::milliseconds(10);

// A port nobody listens on now; the naming service takes it just after.
int freeLoopbackPort()
{
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  const bool bound = probe >= 0 && bind(probe, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                     getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  if (probe >= 0)
    close(probe);
  if (!bound)
    throw std::runtime_error("cannot find a free loopback port");
  return ntohs(address.sin_port);
}

// found with its calls bounded; throws with missing when it is nil.
template <class Interface>
typename Interface::_ptr_type bounded(typename Interface::_ptr_type found, const std::string& missing)
{
  typename Interface::_var_type object = found;
  if (CORBA::is_nil(object))
    throw std::runtime_error(missing);
  RTC::boundCalls(object.in());
  return object._retn();
}

std::string hostName()
{
  char host[256] = "";
  gethostname(host, sizeof(host) - 1);
  return host;
}
}  // namespace

bool eventually(const std::function<bool()>& condition)
{
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!condition())
  {
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(kPollInterval);
  }
  return true;
}

RemoteSystem::RemoteSystem()
{
  RTC::rootPoa();
  // Another process may take the free port before the naming service does.
  for (int attempt = 0; attempt < 3; ++attempt)
  {
    if (startNamingService())
      return;
  }
  throw std::runtime_error("omniNames did not start: " + m_namingService->errors());
}

bool RemoteSystem::startNamingService()
{
  const std::string port = std::to_string(freeLoopbackPort());
  const std::string dataDir = m_scratch.path() + "/names-" + port;
  std::filesystem::create_directory(dataDir);
  m_nameServer = "127.0.0.1:" + port;
  m_namingService.reset(new ChildProcess(
      "omniNames", {"-start", port, "-datadir", dataDir, "-ORBendPoint", "giop:tcp:" + m_nameServer},
      logBase("omniNames")));
  CORBA::Object_var object =
      RTC::orb()->string_to_object(("corbaloc::" + m_nameServer + "/NameService").c_str());
  RTC::boundCalls(object);
  return eventually([&] {
    if (!m_namingService->running())
      return true;
    try
    {
      m_root = CosNaming::NamingContext::_narrow(object);
      return !CORBA::is_nil(m_root);
    }
    catch (const CORBA::Exception&)
    {
      return false;
    }
  }) && m_namingService->running();
}

RemoteSystem::~RemoteSystem()
{
  // The managers withdraw their names on the way out, so the naming
  // service goes last.
  for (auto& host : m_hosts)
    host.second->requestStop();
  m_hosts.clear();
  m_namingService.reset();
}

std::string RemoteSystem::logBase(const std::string& name)
{
  return m_scratch.path() + "/" + std::to_string(++m_logCount) + "-" + name;
}

ChildProcess& RemoteSystem::startHost(const std::string& instance, const std::string& module,
                                      const std::vector<std::string>& settings)
{
  std::vector<std::string> args{"-o", "corba.nameservers:" + m_nameServer,
                                "-o", "manager.modules.load_path:" BIN_DIR,
                                "-o", "manager.modules.preload:" + module,
                                "-o", "manager.components.precreate:" + module + "?instance_name=" + instance,
                                "-o", "manager.components.preactivation:" + instance};
  for (const std::string& setting : settings)
  {
    args.push_back("-o");
    args.push_back(setting);
  }
  // A host of the same name before it is a dead one that a test replaces.
  std::unique_ptr<ChildProcess>& host = m_hosts[instance];
  host.reset(new ChildProcess(BIN_DIR "/rtc-host", args, logBase("host-" + instance)));
  const bool active = eventually([&] {
    if (!host->running())
      return true;
    try
    {
      RTCRemote::ComponentControl_var control = component(instance);
      return control->state() == RTC::ACTIVE_STATE;
    }
    catch (const CORBA::Exception&)
    {
      // Not named yet, or the name is still that of a dead host.
      return false;
    }
  });
  if (!active || !host->running())
    throw std::runtime_error("the host of " + instance + " did not come up: " + host->errors());
  return *host;
}

ChildProcess& RemoteSystem::host(const std::string& instance)
{
  return *m_hosts.at(instance);
}

std::unique_ptr<ChildProcess> RemoteSystem::startCtl(const std::vector<std::string>& args)
{
  std::vector<std::string> all{"-n", m_nameServer};
  all.insert(all.end(), args.begin(), args.end());
  return std::unique_ptr<ChildProcess>(new ChildProcess(BIN_DIR "/rtc-ctl", all, logBase("rtc-ctl")));
}

ToolResult RemoteSystem::ctl(const std::vector<std::string>& args)
{
  std::unique_ptr<ChildProcess> tool = startCtl(args);
  const int exitCode = tool->wait(kPatience);
  return ToolResult{exitCode, tool->output(), tool->errors()};
}

RTCRemote::ComponentControl_ptr RemoteSystem::component(const std::string& instance)
{
  CosNaming::Name name;
  name.length(2);
  name[0].id = hostName().c_str();
  name[0].kind = "host_cxt";
  name[1].id = instance.c_str();
  name[1].kind = "rtc";
  CORBA::Object_var object = m_root->resolve(name);
  RTCRemote::ComponentControl_var control = RTCRemote::ComponentControl::_narrow(object);
  RTC::boundCalls(control.in());
  return control._retn();
}

RTCRemote::InPortControl_ptr RemoteSystem::inPort(const std::string& instance, const std::string& port)
{
  RTCRemote::ComponentControl_var control = component(instance);
  return bounded<RTCRemote::InPortControl>(control->inPort(port.c_str()),
                                           instance + " has no in-port " + port);
}

RTCRemote::OutPortControl_ptr RemoteSystem::outPort(const std::string& instance, const std::string& port)
{
  RTCRemote::ComponentControl_var control = component(instance);
  return bounded<RTCRemote::OutPortControl>(control->outPort(port.c_str()),
                                            instance + " has no out-port " + port);
}

std::vector<std::string> RemoteSystem::connectionsOf(const std::string& instance, const std::string& port)
{
  RTCRemote::ComponentControl_var control = component(instance);
  RTCRemote::PortProfileList_var ports = control->ports();
  std::vector<std::string> texts;
  for (CORBA::ULong i = 0; i < ports->length(); ++i)
  {
    if (port != ports[i].name.in())
      continue;
    for (CORBA::ULong k = 0; k < ports[i].connections.length(); ++k)
      texts.push_back(ports[i].connections[k].in());
  }
  return texts;
}

bool RemoteSystem::waitForConnection(const std::string& instance, const std::string& port,
                                     const std::string& part)
{
  return eventually([&] {
    for (const std::string& text : connectionsOf(instance, port))
    {
      if (text.find(part) != std::string::npos)
        return true;
    }
    return false;
  });
}
}  // namespace remote_test
