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
  Connection(const std::string& id, const std::string& writer, const std::string& reader);
  virtual ~Connection() = default;
  // Hands one sample to the in-port, or queues it for the link's sender;
  // false when the link can take no sample.
  virtual bool deliver(const CdrSample& sample) = 0;
  // Ends the link at both ends, and returns once that is done; safe to call
  // more than once, also after startDisconnect().
  virtual void disconnect() = 0;
  // Starts ending the link at both ends and returns at once: the link has
  // left its ports by then, and finishes with its peer on a thread of its
  // own, within about the call time-out.
  virtual void startDisconnect() { disconnect(); }
  // Deliveries that failed since the link was made, and why the last did.
  virtual unsigned long failures() const { return 0; }
  virtual std::string lastFailure() const { return std::string(); }
  // Deliveries the reader did not answer in time: they may still arrive.
  virtual unsigned long timeouts() const { return 0; }
  // Samples let go of unsent because the reader fell behind.
  virtual unsigned long dropped() const { return 0; }

  const std::string& id() const { return m_id; }
  const std::string& writerName() const { return m_writer; }
  const std::string& readerName() const { return m_reader; }
  // "writer.port -> reader.port", with the failures, time-outs and dropped
  // samples if there were any.
  std::string describe() const;

  // A new id, unique across processes and hosts: "HOST:PID:RANDOM:N", RANDOM
  // 32 hex digits drawn once a process and N counting the process's links.
  static std::string newId();

private:
  const std::string m_id;
  const std::string m_writer;
  const std::string m_reader;
};

// The object through which other processes reach a port. It lets go of the
// port when it is destroyed, which the port does before it goes.
class PortEndpoint
{
public:
  virtual ~PortEndpoint() = default;
};

// Ends links at both ends, side by side, and returns once every end is done:
// a peer that does not answer holds up its own link's end only.
void disconnectTogether(const std::vector<std::shared_ptr<Connection>>& links);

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

  // Ends every connection of this port, at both ends, side by side.
  bool disconnect_all();
  std::vector<std::shared_ptr<Connection>> connections() const;

  void attach(const std::shared_ptr<Connection>& connection);
  void detach(const Connection* connection);

  PortEndpoint* endpoint() const;
  void setEndpoint(std::unique_ptr<PortEndpoint> endpoint);

protected:
  // Ends the remote object and starts the end of every connection, which
  // lets go of the port at once; each port class calls it first in its
  // destructor, while its own members still exist.
  void retire();

private:
  const std::string m_name;
  const std::string m_dataType;
  std::string m_owner;
  mutable std::mutex m_mutex;
  std::vector<std::shared_ptr<Connection>> m_connections;
  std::unique_ptr<PortEndpoint> m_endpoint;
};
}  // namespace RTC
