#include "rtm/PortBase.h"

#include <algorithm>

namespace RTC
{
PortBase::PortBase(const std::string& name, const std::string& dataType)
    : m_name(name), m_dataType(dataType)
{
}

PortBase::~PortBase()
{
  disconnect_all();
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

bool PortBase::disconnect_all()
{
  for (const std::shared_ptr<Connection>& connection : connections())
    connection->disconnect();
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
