// The sending end: marshals once and delivers the sample to every connection.
#pragma once

#include "rtm/InPortBase.h"

namespace RTC
{
class OutPortBase : public PortBase
{
public:
  OutPortBase(const std::string& name, const std::string& dataType);
  ~OutPortBase() override;

  // Connects this port to an in-port of the same process; false, with nothing
  // connected, when the data types differ.
  bool connect(InPortBase& reader);

  // Writes that found a connection ended, and samples that a reader of
  // another process did not take.
  unsigned long failedWrites() const { return m_failedWrites; }
  void countFailedWrite() { ++m_failedWrites; }

protected:
  bool deliver(const CdrSample& sample);

private:
  std::atomic<unsigned long> m_failedWrites{0};
};
}  // namespace RTC
