/*
 * Opens a loopback TCP socket on a free port and listens but never accepts, so clients connect and
 * then wait; contacted checks the backlog without blocking.
 */
#include "SilentListener.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace remote_test
{
SilentListener::SilentListener()
{
  m_socket = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The zeroed port lets bind pick a free one, which getsockname reads back.
  if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(m_socket, 16) != 0 ||
      getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("cannot listen on the loopback interface");
  m_address = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

SilentListener::~SilentListener()
{
  close(m_socket);
}

bool SilentListener::contacted() const
{
  pollfd waiting{m_socket, POLLIN, 0};
  // A zero time-out returns at once.
  return poll(&waiting, 1, 0) > 0;
}
}  // namespace remote_test
