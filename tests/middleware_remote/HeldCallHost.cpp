// held-call-host: a manager like rtc-host, with rtc-host's options, whose
// broker holds each shutdown request at the entry of the component's object
// until the manager has been terminated, as a request that comes late on a
// busy broker would be. It then ends as a program should: components first,
// then the manager, then the broker. "held exitManager" on standard error
// tells that a request is being held.
#include <omniORB4/CORBA.h>
#include <omniORB4/callDescriptor.h>
#include <omniORB4/omniInterceptors.h>

#include <condition_variable>
#include <cstring>
#include <iostream>
#include <mutex>

#include "rtm/Manager.h"
#include "rtm/Orb.h"

namespace
{
std::mutex g_mutex;
std::condition_variable g_managerGone;
bool g_terminated = false;

void holdExitManager(omniCallDescriptor* call, omniServant* servant)
{
  if (std::strcmp(call->op(), "exitManager") == 0)
  {
    std::cerr << "held exitManager" << std::endl;
    std::unique_lock<std::mutex> lock(g_mutex);
    g_managerGone.wait(lock, [] { return g_terminated; });
  }
  call->interceptedCall(servant);
}

// Lets the held requests go on to the component's object.
void releaseHeldRequests()
{
  std::lock_guard<std::mutex> lock(g_mutex);
  g_terminated = true;
  g_managerGone.notify_all();
}
}  // namespace

int main(int argc, char** argv)
{
  RTC::Manager* manager = RTC::Manager::init(argc, argv);
  omniORB::getInterceptors()->invokeLocalCall.add(holdExitManager);
  manager->activateManager();
  manager->runManager(false);
  RTC::Manager::terminate();
  releaseHeldRequests();
  // Waits for the released requests to be served.
  RTC::shutdownOrb(0);
  return 0;
}
