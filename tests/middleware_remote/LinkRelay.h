// A TCP relay in the test process, on a loopback port of its own, that
// stands for a slow network between its clients and a server: each byte
// arrives a fixed delay after it was sent, either way, and the clients' bytes
// go on at no more than a given rate. It holds little on the way (small
// socket buffers, a bounded amount inside), so that a writer whose bytes
// cannot go on is held up, as on a real network. A host that publishes the
// relay's port as its address is reached through it (-ORBendPointPublish).
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>

namespace remote_test
{
class LinkRelay
{
public:
  static constexpr size_t kUncapped = 0;

  // To the loopback port serverPort: every byte arrives delay after it was
  // sent, in each direction, and each connection's client sends at most
  // bytesPerSecond. Throws when it cannot listen.
  LinkRelay(int serverPort, std::chrono::milliseconds delay, size_t bytesPerSecond = kUncapped);
  // Closes every connection.
  ~LinkRelay();
  LinkRelay(const LinkRelay&) = delete;
  LinkRelay& operator=(const LinkRelay&) = delete;

  int port() const { return m_port; }
  // What the clients sent that went on to the server.
  size_t forwardedBytes() const { return m_forwarded; }

private:
  void run();

  const int m_serverPort;
  const std::chrono::milliseconds m_delay;
  const size_t m_bytesPerSecond;
  int m_listener = -1;
  int m_port = -1;
  std::atomic<bool> m_ending{false};
  std::atomic<size_t> m_forwarded{0};
  // Last: started once everything it uses is there.
  std::thread m_thread;
};
}  // namespace remote_test
