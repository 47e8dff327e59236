#include "rtm/Orb.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <iostream>
#include <mutex>

#include "remote/LiveLinkThreads.h"
#include "rtm/FaultReport.h"

namespace RTC
{
namespace
{
std::mutex g_orbMutex;
std::atomic<unsigned int> g_callTimeoutMs{1000};
std::vector<std::string> g_orbOptions;
CORBA::ORB_var g_orb;
PortableServer::POA_var g_rootPoa;

// Beyond the call time-out, for a link's end whose last calls are given a
// little time past its deadline, and for a link that ended on its own thread
// to tell why and let go of its peer's object.
const std::chrono::milliseconds kLinkEndMargin{500};

// Far beyond what the broker takes to end with every call served; a call it
// is still receiving from a peer that stopped half way would hold it until
// that peer goes on.
const std::chrono::milliseconds kBrokerEndLimit{1000};

// The largest sample the system carries, a 640 x 480 x 3 camera frame
// (0.9 MB), with room to spare; more would only let a peer make a reader
// take more.
const char* const kMessageSizeOptions[] = {"-ORBgiopMaxMsgSize", "16777216"};

// With g_orbMutex held.
CORBA::ORB_ptr initialisedOrb()
{
  if (CORBA::is_nil(g_orb))
  {
    // Camera frames are allocated on the broker's threads and freed on the
    // components': served from fresh mappings, each would cost page faults.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    std::vector<std::string> args{"rtm"};
    args.insert(args.end(), std::begin(kMessageSizeOptions), std::end(kMessageSizeOptions));
    args.insert(args.end(), g_orbOptions.begin(), g_orbOptions.end());
    if (std::find(g_orbOptions.begin(), g_orbOptions.end(), "-ORBendPoint") == g_orbOptions.end())
    {
      args.push_back("-ORBendPoint");
      args.push_back("giop:tcp:127.0.0.1:");
    }
    std::vector<char*> argv;
    for (std::string& arg : args)
      argv.push_back(&arg[0]);
    int argc = static_cast<int>(argv.size());
    g_orb = CORBA::ORB_init(argc, argv.data());
  }
  return g_orb.in();
}
}  // namespace

void setOrbOptions(const std::vector<std::string>& options)
{
  std::lock_guard<std::mutex> lock(g_orbMutex);
  g_orbOptions = options;
}

CORBA::ORB_ptr orb()
{
  std::lock_guard<std::mutex> lock(g_orbMutex);
  return initialisedOrb();
}

void shutdownOrb(int exitStatus)
{
  // A link finishes its end on its own thread, which tells the peer and lets
  // go of the peer's object there, within about the call time-out of the end
  // of its port; once the broker is gone, that would use what the broker
  // took down. The ends of all links run side by side: this is their bound.
  waitUntilNoLinkThreads(std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(callTimeoutMs()) + kLinkEndMargin);
  CORBA::ORB_ptr broker;
  {
    std::lock_guard<std::mutex> lock(g_orbMutex);
    if (CORBA::is_nil(g_orb))
      return;
    // Let go of before the broker goes: kept to the process's exit, it would
    // be let go of after the broker's own clean-up.
    g_rootPoa = PortableServer::POA::_nil();
    broker = g_orb.in();
  }
  // Unlocked: a call still being served, which destroy waits for, may ask
  // for the broker.
  std::future<void> ending = std::async(std::launch::async, [broker] { broker->destroy(); });
  if (ending.wait_for(kBrokerEndLimit) == std::future_status::timeout)
  {
    // Everything of the process's own is done by now; what is left is the
    // broker's, so it is given up with the call it waits for.
    reportFault(kMiddlewareSource, "gave up a call still arriving when the broker ended");
    std::cout.flush();
    std::fflush(nullptr);
    std::_Exit(exitStatus);
  }
  ending.get();
  std::lock_guard<std::mutex> lock(g_orbMutex);
  g_orb = CORBA::ORB::_nil();
}

void setCallTimeoutMs(unsigned int milliseconds)
{
  g_callTimeoutMs = milliseconds;
}

unsigned int callTimeoutMs()
{
  return g_callTimeoutMs;
}

void boundCalls(CORBA::Object_ptr object)
{
  if (!CORBA::is_nil(object))
    omniORB::setClientCallTimeout(object, g_callTimeoutMs.load());
}

void boundCalls(CORBA::Object_ptr object, std::chrono::milliseconds limit)
{
  // 0 would leave the calls unbounded.
  if (!CORBA::is_nil(object))
    omniORB::setClientCallTimeout(object,
                                  static_cast<CORBA::ULong>(std::max<long long>(limit.count(), 1)));
}

PortableServer::POA_ptr rootPoa()
{
  std::lock_guard<std::mutex> lock(g_orbMutex);
  if (CORBA::is_nil(g_rootPoa))
  {
    CORBA::Object_var object = initialisedOrb()->resolve_initial_references("RootPOA");
    PortableServer::POA_var poa = PortableServer::POA::_narrow(object);
    PortableServer::POAManager_var poaManager = poa->the_POAManager();
    poaManager->activate();
    g_rootPoa = poa._retn();
  }
  return g_rootPoa.in();
}

std::string startBroker()
{
  try
  {
    rootPoa();
    return std::string();
  }
  catch (const CORBA::Exception& e)
  {
    return std::string("the broker refused its options (CORBA::") + e._name() + ")";
  }
}
}  // namespace RTC
