#include "rtm/Orb.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace RTC
{
namespace
{
std::mutex g_orbMutex;
std::atomic<unsigned int> g_callTimeoutMs{1000};
std::vector<std::string> g_orbOptions;
CORBA::ORB_var g_orb;

// The largest sample the system carries, a 640 x 480 x 3 camera frame
// (0.9 MB), with room to spare; more would only let a peer make a reader
// take more.
const char* const kMessageSizeOptions[] = {"-ORBgiopMaxMsgSize", "16777216"};
}  // namespace

void setOrbOptions(const std::vector<std::string>& options)
{
  std::lock_guard<std::mutex> lock(g_orbMutex);
  g_orbOptions = options;
}

CORBA::ORB_ptr orb()
{
  std::lock_guard<std::mutex> lock(g_orbMutex);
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

PortableServer::POA_ptr rootPoa()
{
  static std::once_flag activated;
  static PortableServer::POA_var poa;
  std::call_once(activated, [] {
    CORBA::Object_var object = orb()->resolve_initial_references("RootPOA");
    poa = PortableServer::POA::_narrow(object);
    PortableServer::POAManager_var poaManager = poa->the_POAManager();
    poaManager->activate();
  });
  return poa.in();
}
}  // namespace RTC
