#include "rtm/PortBase.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <iomanip>
#include <random>
#include <sstream>

namespace RTC
{
namespace
{
// 128 random bits as hex, drawn once a process: host name and process id
// alone repeat, in containers (each process the first of a PID namespace of
// its own) and after a reboot, and a reader would take a new writer's link
// for an old one's.
const std::string& processToken()
{
  static const std::string token = [] {
    std::random_device source;
    std::ostringstream hex;
    hex << std::hex << std::setfill('0');
    for (int part = 0; part < 4; ++part)
      hex << std::setw(8) << source();
    return hex.str();
  }();
  return token;
}
}  // namespace

Connection::Connection(const std::string& id, const std::string& writer, const std::string& reader)
    : m_id(id), m_writer(writer), m_reader(reader)
{
}

std::string Connection::describe() const
{
  std::string text = m_writer + " -> " + m_reader;
  const unsigned long failed = failures();
  if (failed != 0)
    text += " (" + std::to_string(failed) + " failed, last: " + lastFailure() + ")";
  const unsigned long timedOut = timeouts();
  if (timedOut != 0)
    text += " (" + std::to_string(timedOut) + " timed out)";
  const unsigned long droppedSamples = dropped();
  if (droppedSamples != 0)
    text += " (" + std::to_string(droppedSamples) + " dropped)";
  return text;
}

std::string Connection::newId()
{
  static std::atomic<unsigned long> counter{0};
  char host[256] = "";
  gethostname(host, sizeof(host) - 1);
  return std::string(host) + ":" + std::to_string(getpid()) + ":" + processToken() + ":" +
         std::to_string(++counter);
}

PortBase::PortBase(const std::string& name, const std::string& dataType)
    : m_name(name), m_dataType(dataType)
{
}

PortBase::~PortBase()
{
  retire();
}

void PortBase::retire()
{
  std::unique_ptr<PortEndpoint> endpoint;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    endpoint = std::move(m_endpoint);
  }
  endpoint.reset();
  // Not waited for: a peer that does not answer would hold up the port's end,
  // and the process's stop, for each of its links in turn.
  for (const std::shared_ptr<Connection>& connection : connections())
    connection->startDisconnect();
}

PortEndpoint* PortBase::endpoint() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_endpoint.get();
}

void PortBase::setEndpoint(std::unique_ptr<PortEndpoint> endpoint)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_endpoint = std::move(endpoint);
}

std::string PortBase::fullName() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_owner.empty() ? m_name : m_owner + "." + m_name;
}

void PortBase::setOwnerName(const std::string& owner)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_owner = owner;
}

void disconnectTogether(const std::vector<std::shared_ptr<Connection>>& links)
{
  for (const std::shared_ptr<Connection>& link : links)
    link->startDisconnect();
  for (const std::shared_ptr<Connection>& link : links)
    link->disconnect();
}

bool PortBase::disconnect_all()
{
  disconnectTogether(connections());
  return true;
}

std::vector<std::shared_ptr<Connection>> PortBase::connections() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_connections;
}

void PortBase::attach(const std::shared_ptr<Connection>& connection)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_connections.push_back(connection);
}

void PortBase::detach(const Connection* connection)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_connections.erase(std::remove_if(m_connections.begin(), m_connections.end(),
                                     [connection](const std::shared_ptr<Connection>& held) {
                                       return held.get() == connection;
                                     }),
                      m_connections.end());
}
}  // namespace RTC
