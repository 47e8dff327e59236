#include "rtm/Orb.h"

#include <mutex>

namespace RTC
{
namespace
{
std::mutex g_orbMutex;
std::vector<std::string> g_orbOptions;
CORBA::ORB_var g_orb;

// Images of 640 x 480 x 3 and larger must fit in one message.
const char* const kMessageSizeOptions[] = {"-ORBgiopMaxMsgSize", "104857600"};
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
    std::vector<std::string> args{"rtm"};
    args.insert(args.end(), std::begin(kMessageSizeOptions), std::end(kMessageSizeOptions));
    args.insert(args.end(), g_orbOptions.begin(), g_orbOptions.end());
    std::vector<char*> argv;
    for (std::string& arg : args)
      argv.push_back(&arg[0]);
    int argc = static_cast<int>(argv.size());
    g_orb = CORBA::ORB_init(argc, argv.data());
  }
  return g_orb.in();
}
}  // namespace RTC
