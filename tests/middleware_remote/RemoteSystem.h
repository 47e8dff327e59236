// A system of several processes on the loopback interface for one test: its
// own naming service on a free port, managers (rtc-host) each hosting one
// component, and the control tool (rtc-ctl). Everything started is stopped
// when the object goes, also when the test fails.
#pragma once

#include <gtest/gtest.h>
#include <omniORB4/Naming.hh>
#include <rtm/idl/generated/Remote.hh>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "Eventually.h"
#include "PortReservation.h"
#include "ScratchDir.h"

namespace remote_test
{
using middleware_test::eventually;

// How long a process may take to come up on a busy machine.
const auto kStartUpPatience = std::chrono::seconds(60);

struct ToolResult
{
  std::string command;
  int exitCode = -1;
  std::string out;
  std::string err;
};

// How many times part stands in text.
size_t occurrences(const std::string& text, const std::string& part);

// For a failure message: the command, its exit status and what it printed.
std::string describe(const ToolResult& result);
// Success when the tool exited 0; otherwise a failure that describes it.
::testing::AssertionResult succeeded(const ToolResult& result);
// Runs program (a path, or a name looked up on PATH) with args to its end,
// its output logged at logBase unless redirected; one still running after
// patience is killed and gets the exit code -1.
ToolResult runToEnd(const std::string& program, const std::vector<std::string>& args,
                    const std::string& logBase,
                    std::chrono::milliseconds patience = kStartUpPatience,
                    const std::optional<OutputRedirect>& redirect = std::nullopt);

class RemoteSystem
{
public:
  // Starts the naming service and waits until it answers.
  RemoteSystem();
  ~RemoteSystem();
  RemoteSystem(const RemoteSystem&) = delete;
  RemoteSystem& operator=(const RemoteSystem&) = delete;

  // "127.0.0.1:PORT"
  const std::string& nameServer() const { return m_nameServer; }
  ChildProcess& namingService() { return *m_namingService; }
  // A new context of the naming service's own, bound nowhere yet.
  CosNaming::NamingContext_ptr newContext();
  // Binds context in the naming service as the context of host, where
  // the managers on host bind their components.
  void bindHostContext(const std::string& host, CosNaming::NamingContext_ptr context);

  // The port stays reserved for the next naming service.
  void stopNamingService();
  // Stops the naming service and starts another with an empty data
  // directory on the same port; returns once it answers.
  void startFreshNamingService();

  // Starts a manager that loads module, creates one component of it named
  // instance and activates it, with further "key:value" settings; returns
  // once the component answers as Active through the naming service. The
  // manager is program, one of the build's programs that take rtc-host's
  // options, given brokerOptions ("-ORBxxx value" pairs) too, and run by
  // wrapper when one is given (see ChildProcess).
  ChildProcess& startHost(const std::string& instance, const std::string& module,
                          const std::vector<std::string>& settings = {},
                          const std::string& program = "rtc-host",
                          const std::vector<std::string>& brokerOptions = {},
                          const std::vector<std::string>& wrapper = {});
  ChildProcess& host(const std::string& instance);
  // Starts such a manager without waiting for it, and leaves it to the caller.
  std::unique_ptr<ChildProcess> launchHost(const std::string& instance, const std::string& module,
                                           const std::vector<std::string>& settings = {},
                                           const std::string& program = "rtc-host",
                                           const std::vector<std::string>& brokerOptions = {},
                                           const std::vector<std::string>& wrapper = {});
  // Returns once instance answers as Active through the naming service;
  // throws, with what host said, when it does not in time.
  void waitUntilActive(const std::string& instance, ChildProcess& host);

  // Runs rtc-ctl against this system's naming service to its end.
  ToolResult ctl(const std::vector<std::string>& args,
                 const std::optional<OutputRedirect>& redirect = std::nullopt);
  // Starts rtc-ctl and leaves it running (print).
  std::unique_ptr<ChildProcess> startCtl(
      const std::vector<std::string>& args,
      const std::optional<OutputRedirect>& redirect = std::nullopt);

  // The component's object, found through the naming service; calls on it
  // are bounded by the call time-out.
  RTCRemote::ComponentControl_ptr component(const std::string& instance);
  // The objects of the component's ports; bounded like the component's.
  RTCRemote::InPortControl_ptr inPort(const std::string& instance, const std::string& port);
  RTCRemote::OutPortControl_ptr outPort(const std::string& instance, const std::string& port);
  // The connections the port lists, as "writer -> reader (...)" texts.
  std::vector<std::string> connectionsOf(const std::string& instance, const std::string& port);
  // True when the port lists a connection whose text contains part.
  bool lists(const std::string& instance, const std::string& port, const std::string& part);
  // True once the port lists a connection whose text contains part.
  bool waitForConnection(const std::string& instance, const std::string& port,
                         const std::string& part);
  // The samples the in-port dropped unread, to make room or as late.
  unsigned long droppedAt(const std::string& instance, const std::string& port);

private:
  std::string logBase(const std::string& name);
  // rtc-ctl's arguments for args, against this system's naming service.
  std::vector<std::string> ctlArguments(const std::vector<std::string>& args) const;
  // On the reserved port; false when it did not come up.
  bool launchNamingService();

  middleware_test::ScratchDir m_scratch;
  int m_logCount = 0;
  std::string m_nameServer;
  // Held until the naming service has gone.
  std::unique_ptr<PortReservation> m_port;
  std::unique_ptr<ChildProcess> m_namingService;
  CosNaming::NamingContext_var m_root;
  std::map<std::string, std::unique_ptr<ChildProcess>> m_hosts;
};
}  // namespace remote_test
