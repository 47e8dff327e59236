// A loopback port that accepts connections and never answers: a server
// that hangs, without a process of its own.
#pragma once

#include <string>

namespace remote_test
{
class SilentListener
{
public:
  SilentListener();
  ~SilentListener();
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  // "127.0.0.1:PORT"
  const std::string& address() const { return m_address; }
  // A connection waits to be accepted.
  bool contacted() const;

private:
  int m_socket = -1;
  std::string m_address;
};
}  // namespace remote_test
