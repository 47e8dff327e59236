// A connection between two ports of one process: the sample goes straight
// into the reader's buffer.
#pragma once

#include "rtm/InPortBase.h"
#include "rtm/OutPortBase.h"

namespace RTC
{
class LocalConnection : public Connection, public std::enable_shared_from_this<LocalConnection>
{
public:
  static std::shared_ptr<LocalConnection> create(OutPortBase& writer, InPortBase& reader);

  bool deliver(const CdrSample& sample) override;
  void disconnect() override;

private:
  LocalConnection(OutPortBase& writer, InPortBase& reader);

  std::mutex m_mutex;
  OutPortBase* m_writer;
  InPortBase* m_reader;
};
}  // namespace RTC
