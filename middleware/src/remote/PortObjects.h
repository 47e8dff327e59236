// Ports as objects of the broker: how other processes write to an in-port and
// connect an out-port, and the two kinds of link that cross processes.
#pragma once

#include <Remote.hh>

#include <mutex>
#include <string>

#include "rtm/InPortBase.h"
#include "rtm/OutPortBase.h"

namespace RTC
{
// The object of a port, made on first demand and ended with the port.
RTCRemote::InPortControl_ptr inPortObject(InPortBase& port);
RTCRemote::OutPortControl_ptr outPortObject(OutPortBase& port);

// Out-port side of a link to an in-port of another process: each delivery is
// one call, bounded by the call time-out.
class RemoteConnection : public Connection, public std::enable_shared_from_this<RemoteConnection>
{
public:
  static std::shared_ptr<RemoteConnection> create(OutPortBase& writer,
                                                  RTCRemote::InPortControl_ptr reader,
                                                  const std::string& readerName);

  bool deliver(const CdrSample& sample) override;
  void disconnect() override;
  unsigned long failures() const override;
  std::string lastFailure() const override;

private:
  RemoteConnection(OutPortBase& writer, RTCRemote::InPortControl_ptr reader,
                   const std::string& readerName);
  void recordFailure(const std::string& why);

  mutable std::mutex m_mutex;
  OutPortBase* m_writer;
  RTCRemote::InPortControl_var m_reader;
  unsigned long m_failures = 0;
  std::string m_lastFailure;
};

// In-port side of a link from an out-port of another process; lets the reader
// list the link and end it.
class RemoteWriterLink : public Connection, public std::enable_shared_from_this<RemoteWriterLink>
{
public:
  static void create(InPortBase& reader, RTCRemote::OutPortControl_ptr writer, const std::string& id,
                     const std::string& writerName);
  // Samples come through the in-port's object, never through here.
  bool deliver(const CdrSample&) override { return false; }
  void disconnect() override;
  // Ends the link at this end only, for a writer that ended it at its own.
  void forget();

private:
  RemoteWriterLink(InPortBase& reader, RTCRemote::OutPortControl_ptr writer, const std::string& id,
                   const std::string& writerName);
  // Detaches from the reader's port; false when that was done already.
  bool letGoOfReader();

  std::mutex m_mutex;
  InPortBase* m_reader;
  RTCRemote::OutPortControl_var m_writer;
};
}  // namespace RTC
