// What every data port has: a name, a data type and its connections.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rtm/CdrSample.h"

namespace RTC
{
class PortBase;

// One link from an out-port to an in-port; both ends list it.
class Connection
{
public:
  virtual ~Connection() = default;
  // Hands one sample to the in-port; false when it could not be delivered.
  virtual bool deliver(const CdrSample& sample) = 0;
  // Ends the link at both ends; safe to call more than once.
  virtual void disconnect() = 0;
  // "writer.port -> reader.port", for listings and messages.
  virtual std::string describe() const = 0;
  // Deliveries that failed since the link was made.
  virtual unsigned long failures() const = 0;
};

class PortBase
{
public:
  PortBase(const std::string& name, const std::string& dataType);
  PortBase(const PortBase&) = delete;
  PortBase& operator=(const PortBase&) = delete;
  virtual ~PortBase();

  const std::string& getName() const { return m_name; }
  // Repository id of the data type, e.g. "IDL:RTC/TimedLong:1.0".
  const std::string& dataType() const { return m_dataType; }
  // "instance.port" once the port is registered with a component.
  std::string fullName() const;
  void setOwnerName(const std::string& owner);

  // Ends every connection of this port, at both ends.
  bool disconnect_all();
  std::vector<std::shared_ptr<Connection>> connections() const;

  void attach(const std::shared_ptr<Connection>& connection);
  void detach(const Connection* connection);

private:
  const std::string m_name;
  const std::string m_dataType;
  std::string m_owner;
  mutable std::mutex m_mutex;
  std::vector<std::shared_ptr<Connection>> m_connections;
};
}  // namespace RTC
