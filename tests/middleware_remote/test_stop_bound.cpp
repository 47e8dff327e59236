// A host asked to stop while the peers of its links are stopped, as under a
// debugger, ends in bounded time however many they are: the ends of its
// links do not wait for one another. Its names are unbound as after any
// stop, and a peer that answers is told that its link ended.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <memory>
#include <vector>

#include "RemoteSystem.h"

namespace
{
using namespace remote_test;

// Beyond the 5 s a stop may take with the default settings, short of the
// 8 s that ending the links one after another takes at the least: a call
// time-out for each link's last call to its stopped peer.
const auto kStopPatience = std::chrono::seconds(7);

const int kStoppedPeers = 8;

// The host asked to stop, its peers and the port of each that the links
// join: the host's one port to every peer's.
struct Row
{
  const char* name;
  const char* host;
  const char* module;
  const char* port;
  const char* peerPrefix;  // the peers are named by it and a number
  const char* peerModule;
  const char* peerPort;
  bool hostWrites;
};

const std::vector<Row> kTable{
    {"8 stopped readers", "T", "Ticker", "count", "R", "Echo", "TimedLong_in", true},
    {"8 stopped writers", "E", "Echo", "TimedLong_in", "W", "Ticker", "count", false},
};

// The row's host and its peers, each in a process of its own, started
// together, linked, and every peer but the one numbered 0 stopped.
class Star
{
public:
  explicit Star(const Row& row) : m_row(row)
  {
    // One after another, ten hosts would take long to come up.
    launch(row.host, row.module);
    for (int k = 0; k <= kStoppedPeers; ++k)
      launch(peerName(k), row.peerModule);
    for (auto& [instance, process] : m_processes)
      system.waitUntilActive(instance, *process);
    // The peer that answers last: ending one link after another would tell
    // it last.
    for (int k = 1; k <= kStoppedPeers + 1; ++k)
    {
      const std::string peerPort = peerName(k % (kStoppedPeers + 1)) + "." + row.peerPort;
      const ToolResult connected = row.hostWrites ? system.ctl({"connect", hostPort(), peerPort})
                                                  : system.ctl({"connect", peerPort, hostPort()});
      if (!succeeded(connected))
        throw std::runtime_error(describe(connected));
    }
    for (int k = 1; k <= kStoppedPeers; ++k)
      m_suspensions.emplace_back(new Suspension(process(peerName(k))));
  }
  // Everything goes on, then ends at once, not one by one.
  ~Star()
  {
    m_suspensions.clear();
    for (auto& [instance, process] : m_processes)
      process->requestStop();
  }
  Star(const Star&) = delete;
  Star& operator=(const Star&) = delete;

  ChildProcess& process(const std::string& instance) { return *m_processes.at(instance); }
  std::string peerName(int number) const { return m_row.peerPrefix + std::to_string(number); }
  // "instance.port" of the host's linked port.
  std::string hostPort() const { return std::string(m_row.host) + "." + m_row.port; }

  RemoteSystem system;

private:
  void launch(const std::string& instance, const std::string& module)
  {
    m_processes[instance] = system.launchHost(instance, module);
  }

  const Row m_row;
  std::map<std::string, std::unique_ptr<ChildProcess>> m_processes;
  std::vector<std::unique_ptr<Suspension>> m_suspensions;
};

TEST(StopBound, AHostEndsInBoundedTimeWhateverItsStoppedPeersDo)
{
  for (const Row& row : kTable)
  {
    SCOPED_TRACE(row.name);
    Star star(row);
    ChildProcess& host = star.process(row.host);

    const auto sent = std::chrono::steady_clock::now();
    host.requestStop();
    const int status = host.wait(kStopPatience);
    std::cout << row.host << " ended "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count()
              << " s after SIGTERM with " << row.name << std::endl;
    EXPECT_EQ(0, status) << "waited " << kStopPatience.count() << " s for " << row.host
                         << " to end on SIGTERM with " << row.name << "\n"
                         << host.describe();
    EXPECT_THROW(RTCRemote::ComponentControl_var(star.system.component(row.host)),
                 CosNaming::NamingContext::NotFound);

    // Told, rather than finding out by itself that the host is gone.
    const std::string awake = star.peerName(0);
    EXPECT_TRUE(eventually([&] {
      return !star.system.lists(awake, row.peerPort, star.hostPort());
    })) << "waited for "
        << awake << " to list no link with " << star.hostPort() << "\n"
        << star.process(awake).describe();
    EXPECT_EQ(0u, occurrences(star.process(awake).errors(), "the link is dropped"))
        << star.process(awake).describe();
  }
}
}  // namespace
