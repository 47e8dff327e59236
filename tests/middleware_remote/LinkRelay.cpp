#include "LinkRelay.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <list>
#include <stdexcept>
#include <vector>

namespace remote_test
{
namespace
{
using Clock = std::chrono::steady_clock;

// How often the relay looks at its sockets: what it adds to the delay at most.
const std::chrono::milliseconds kStep{1};
// Each of the relay's sockets buffers this much in the kernel, which doubles it.
const int kSocketBufferBytes = 64 * 1024;
// On its way inside the relay in each direction at most: more than 3 MB/s
// carry in 100 ms, little enough that a stopped reader soon holds its
// writer up.
const size_t kMaxHeldBytes = 512 * 1024;
// A capped client that paused sends at most this long's worth at once.
const double kBurstSeconds = 0.02;
const size_t kReadBytes = 64 * 1024;

sockaddr_in loopback(int port)
{
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  return address;
}

// Set before listening or connecting, so that the connection is made with them.
int tcpSocketWithSmallBuffers()
{
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s >= 0)
  {
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, &kSocketBufferBytes, sizeof(kSocketBufferBytes));
    setsockopt(s, SOL_SOCKET, SO_SNDBUF, &kSocketBufferBytes, sizeof(kSocketBufferBytes));
  }
  return s;
}

// One direction of a connection: what is read from one socket waits out the
// delay, then goes to the other. Once the source has closed and all it sent
// has gone on, the destination is told that no more comes.
class Lane
{
public:
  Lane(int from, int to, std::chrono::milliseconds delay, size_t bytesPerSecond)
      : m_from(from), m_to(to), m_delay(delay), m_bytesPerSecond(bytesPerSecond)
  {
  }

  // Reads what the source has, as far as the rate and the bound allow.
  void take(Clock::time_point now)
  {
    if (m_sourceEnded)
      return;
    size_t room = kMaxHeldBytes - m_heldBytes;
    if (m_bytesPerSecond != LinkRelay::kUncapped)
    {
      const double rate = static_cast<double>(m_bytesPerSecond);
      m_credit = std::min(m_credit + std::chrono::duration<double>(now - m_refilled).count() * rate,
                          kBurstSeconds * rate);
      m_refilled = now;
      room = std::min(room, static_cast<size_t>(m_credit));
    }
    if (room == 0)
      return;
    char buffer[kReadBytes];
    const ssize_t got = recv(m_from, buffer, std::min(room, kReadBytes), MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
      return;
    if (got <= 0)
    {
      m_sourceEnded = true;
      return;
    }
    const size_t taken = static_cast<size_t>(got);
    m_credit -= static_cast<double>(taken);
    m_heldBytes += taken;
    m_held.push_back(Chunk{now + m_delay, std::vector<char>(buffer, buffer + taken), 0});
  }

  // Sends on what is due, as far as the destination takes it, adding it to
  // sent; false once the destination failed.
  bool give(Clock::time_point now, size_t& sent)
  {
    while (!m_held.empty() && m_held.front().due <= now)
    {
      Chunk& chunk = m_held.front();
      const ssize_t written = send(m_to, chunk.bytes.data() + chunk.sent,
                                   chunk.bytes.size() - chunk.sent, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (written < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK;
      chunk.sent += static_cast<size_t>(written);
      m_heldBytes -= static_cast<size_t>(written);
      sent += static_cast<size_t>(written);
      if (chunk.sent < chunk.bytes.size())
        return true;
      m_held.pop_front();
    }
    if (over() && !m_destinationTold)
    {
      shutdown(m_to, SHUT_WR);
      m_destinationTold = true;
    }
    return true;
  }

  bool over() const { return m_sourceEnded && m_held.empty(); }

private:
  // Bytes read at one time and when they may go on.
  struct Chunk
  {
    Clock::time_point due;
    std::vector<char> bytes;
    size_t sent;
  };

  const int m_from;
  const int m_to;
  const std::chrono::milliseconds m_delay;
  const size_t m_bytesPerSecond;
  double m_credit = 0;
  Clock::time_point m_refilled = Clock::now();
  std::deque<Chunk> m_held;
  size_t m_heldBytes = 0;
  bool m_sourceEnded = false;
  bool m_destinationTold = false;
};

// A client and the relay's own connection to the server for it.
class Connection
{
public:
  Connection(int client, int server, std::chrono::milliseconds delay, size_t bytesPerSecond)
      : m_client(client),
        m_server(server),
        m_up(client, server, delay, bytesPerSecond),
        m_down(server, client, delay, LinkRelay::kUncapped)
  {
  }
  ~Connection()
  {
    close(m_client);
    close(m_server);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Moves bytes either way, counting those that reach the server in
  // forwarded; false once the connection is over.
  bool pass(Clock::time_point now, std::atomic<size_t>& forwarded)
  {
    m_up.take(now);
    m_down.take(now);
    size_t toServer = 0;
    size_t toClient = 0;
    const bool open = m_up.give(now, toServer) && m_down.give(now, toClient);
    forwarded += toServer;
    return open && !(m_up.over() && m_down.over());
  }

private:
  const int m_client;
  const int m_server;
  Lane m_up;
  Lane m_down;
};
}  // namespace

LinkRelay::LinkRelay(int serverPort, std::chrono::milliseconds delay, size_t bytesPerSecond)
    : m_serverPort(serverPort), m_delay(delay), m_bytesPerSecond(bytesPerSecond)
{
  m_listener = tcpSocketWithSmallBuffers();
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof(address);
  if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(m_listener, 16) != 0 ||
      getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
  {
    if (m_listener >= 0)
      close(m_listener);
    throw std::runtime_error("the relay cannot listen on the loopback interface");
  }
  m_port = ntohs(address.sin_port);
  m_thread = std::thread([this] { run(); });
}

LinkRelay::~LinkRelay()
{
  m_ending = true;
  m_thread.join();
  close(m_listener);
}

void LinkRelay::run()
{
  std::list<Connection> connections;
  while (!m_ending)
  {
    std::this_thread::sleep_for(kStep);
    pollfd listening{m_listener, POLLIN, 0};
    if (poll(&listening, 1, 0) > 0)
    {
      // Accepted sockets take the listener's buffer sizes.
      const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
      const int server = tcpSocketWithSmallBuffers();
      const sockaddr_in address = loopback(m_serverPort);
      if (client >= 0 && server >= 0 &&
          connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
        connections.emplace_back(client, server, m_delay, m_bytesPerSecond);
      else
      {
        close(client);
        close(server);
      }
    }
    const Clock::time_point now = Clock::now();
    for (auto connection = connections.begin(); connection != connections.end();)
    {
      if (connection->pass(now, m_forwarded))
        ++connection;
      else
        connection = connections.erase(connection);
    }
  }
}
}  // namespace remote_test
