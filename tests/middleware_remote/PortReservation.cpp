#include "PortReservation.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace remote_test
{
namespace
{
// Reserved ports lie just below the ephemeral range, where the kernel never
// picks one by itself; only programs that ask for a port by number meet there.
const int kReservablePorts = 8000;

bool bindable(int port)
{
  const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0)
    return false;
  // As the broker binds its listener: a port whose last connection lingers
  // in TIME_WAIT is free to listen on.
  const int on = 1;
  setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool bound = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  close(probe);
  return bound;
}

// The lock files that every test process on the machine takes a port by:
// one place whatever TMPDIR says, so that every run sees every other's.
std::string lockDirectory()
{
  const std::filesystem::path directory = "/tmp/rtc-test-ports";
  std::error_code ignored;
  std::filesystem::create_directory(directory, ignored);
  // Shared by every user who runs the tests.
  std::filesystem::permissions(
      directory, std::filesystem::perms::all | std::filesystem::perms::sticky_bit, ignored);
  return directory.string();
}
}  // namespace

int lowestEphemeralPort()
{
  std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
  int low = 0;
  // Linux's default when the file cannot be read.
  return range >> low ? low : 32768;
}

PortReservation::PortReservation()
{
  const std::string directory = lockDirectory();
  const int first = lowestEphemeralPort() - kReservablePorts;
  if (first < 1024)
    throw std::runtime_error(
        "the kernel hands out ports from " + std::to_string(lowestEphemeralPort()) +
        " (/proc/sys/net/ipv4/ip_local_port_range): no room below for the tests' own");
  // Processes start their search at different places, so that they rarely
  // contend for one lock.
  const int start = static_cast<int>(getpid()) % kReservablePorts;
  for (int i = 0; i < kReservablePorts; ++i)
  {
    const int port = first + (start + i) % kReservablePorts;
    const std::string path = directory + "/" + std::to_string(port);
    // Read-only is enough to lock it, for every user's runs.
    const int lockFile = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0444);
    if (lockFile < 0)
      continue;
    if (flock(lockFile, LOCK_EX | LOCK_NB) == 0 && bindable(port))
    {
      m_port = port;
      m_lockFile = lockFile;
      return;
    }
    close(lockFile);
  }
  throw std::runtime_error("no free loopback port below " + std::to_string(lowestEphemeralPort()) +
                           " could be reserved in " + directory);
}

PortReservation::~PortReservation()
{
  // Closing the file releases the lock.
  close(m_lockFile);
}
}  // namespace remote_test
