// Typed out-port bound to the component's data variable.
#pragma once

#include "rtm/OutPortBase.h"

namespace RTC
{
template <class DataType>
class OutPort : public OutPortBase
{
public:
  OutPort(const char* name, DataType& value)
      : OutPortBase(name, dataTypeId<DataType>()), m_value(value)
  {
  }
  ~OutPort() override = default;

  // Sends a copy of the data variable to every connection; false when some
  // connection could not take it.
  bool write() { return deliver(marshalSample(m_value)); }
  bool write(const DataType& value)
  {
    m_value = value;
    return write();
  }

private:
  DataType& m_value;
};
}  // namespace RTC
