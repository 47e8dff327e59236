// A loopback port for a server a test starts (the naming service), which no
// other test on this machine is given while the reservation lives, also when
// several clones of the suite run at once. Without it, two tests that each
// probe for a free port can get the same one, and one test's managers then
// register with the other test's naming service.
#pragma once

#include <string>

namespace remote_test
{
class PortReservation
{
public:
  // Throws when no port is left.
  PortReservation();
  ~PortReservation();
  PortReservation(const PortReservation&) = delete;
  PortReservation& operator=(const PortReservation&) = delete;

  int port() const { return m_port; }

private:
  int m_port = -1;
  int m_lockFile = -1;
};

// The lowest port the kernel hands out to "any port" listeners and to
// outgoing connections.
int lowestEphemeralPort();
}  // namespace remote_test
