/*
 * A background thread accepts clients on a loopback listener and opens a connection to the server
 * for each. In 10 ms steps it moves client bytes to the server within one allowance that all
 * clients share, and server bytes back without limit. The constructor has the listener ready
 * before the thread starts. The destructor sets m_ending and joins the thread, and only then
 * closes the listener that the thread polls.
 */
#include "ThrottledRelay.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace remote_test
{
namespace
{
// The rate is kept in steps this long.
const std::chrono::milliseconds kStep{10};

sockaddr_in loopback(int port)
{
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  return address;
}

// One client and its own connection to the server.
struct Pair
{
  int client;
  int server;
};

// Moves up to limit bytes from one socket to the other; false once either
// end has closed.
bool pass(int from, int to, size_t limit, size_t& moved)
{
  // moved is reset first, so the caller's totals stay right on every return. A zero limit reads
  // nothing, so an exhausted allowance leaves the bytes in the kernel.
  moved = 0;
  if (limit == 0)
    return true;
  char buffer[64 * 1024];
  const ssize_t got = recv(from, buffer, std::min(limit, sizeof(buffer)), MSG_DONTWAIT);
  // recv returning 0 means the peer closed; EAGAIN only means nothing was waiting.
  if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
    return false;
  moved = got > 0 ? static_cast<size_t>(got) : 0;
  for (size_t sent = 0; sent < moved;)
  {
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that would
    // end the test process.
    const ssize_t written = send(to, buffer + sent, moved - sent, MSG_NOSIGNAL);
    if (written <= 0)
      return false;
    sent += static_cast<size_t>(written);
  }
  return true;
}
}  // namespace

ThrottledRelay::ThrottledRelay(int serverPort, size_t bytesPerSecond)
    : m_serverPort(serverPort), m_bytesPerSecond(bytesPerSecond)
{
  m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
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

ThrottledRelay::~ThrottledRelay()
{
  m_ending = true;
  m_thread.join();
  close(m_listener);
}

void ThrottledRelay::run()
{
  // 1000 bytes per second gives 1000 * 10 / 1000 = 10 bytes per step; below 100 per second this
  // would be 0, so it is raised to 1.
  const size_t bytesPerStep = std::max<size_t>(1, m_bytesPerSecond * kStep.count() / 1000);
  std::vector<Pair> pairs;
  auto nextStep = std::chrono::steady_clock::now();
  while (!m_ending)
  {
    // A fixed schedule keeps the average rate: after a slow step, the next sleep returns at once.
    std::this_thread::sleep_until(nextStep);
    nextStep += kStep;
    pollfd listening{m_listener, POLLIN, 0};
    if (poll(&listening, 1, 0) > 0)
    {
      const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
      const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const sockaddr_in address = loopback(m_serverPort);
      if (client >= 0 && server >= 0 &&
          connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
        pairs.push_back({client, server});
      else
      {
        close(client);
        close(server);
      }
    }
    // Each step lets the clients send their share on, and the answers back.
    size_t allowance = bytesPerStep;
    for (auto pair = pairs.begin(); pair != pairs.end();)
    {
      size_t toServer = 0;
      size_t toClient = 0;
      const bool open = pass(pair->client, pair->server, allowance, toServer) &&
                        pass(pair->server, pair->client, SIZE_MAX, toClient);
      // What this pair used is taken from the allowance of the pairs after it in this step.
      allowance -= toServer;
      m_forwarded += toServer;
      if (open)
      {
        ++pair;
        continue;
      }
      close(pair->client);
      close(pair->server);
      pair = pairs.erase(pair);
    }
  }
  for (const Pair& pair : pairs)
  {
    close(pair.client);
    close(pair.server);
  }
}
}  // namespace remote_test
