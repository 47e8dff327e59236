// A TCP relay in the test process, on a loopback port of its own: passes
// what its clients send on to a server at a fixed rate, and the server's
// answers back as they come, so that a test sees a message arrive slowly.
// A host that publishes the relay's port as its address is reached through
// it (-ORBendPointPublish).
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

namespace remote_test
{
class ThrottledRelay
{
public:
  // To the loopback port serverPort; throws when it cannot listen.
  ThrottledRelay(int serverPort, size_t bytesPerSecond);
  // Closes every connection.
  ~ThrottledRelay();
  ThrottledRelay(const ThrottledRelay&) = delete;
  ThrottledRelay& operator=(const ThrottledRelay&) = delete;

  int port() const { return m_port; }
  // What the clients sent that went on to the server.
  size_t forwardedBytes() const { return m_forwarded; }

private:
  void run();

  const int m_serverPort;
  const size_t m_bytesPerSecond;
  int m_listener = -1;
  int m_port = -1;
  std::atomic<bool> m_ending{false};
  std::atomic<size_t> m_forwarded{0};
  // Last: started once everything it uses is there.
  std::thread m_thread;
};
}  // namespace remote_test
