// Typed in-port bound to the component's data variable.
#pragma once

#include "rtm/InPortBase.h"

namespace RTC
{
template <class DataType>
class InPort : public InPortBase
{
public:
  // The blocking and time-out arguments are accepted for source
  // compatibility; reading never blocks.
  InPort(const char* name, DataType& value, int bufferLength = 64, bool readBlock = false,
         bool writeBlock = false, int readTimeout = 0, int writeTimeout = 0)
      : InPortBase(name, dataTypeCode<DataType>(), bufferLength), m_value(value)
  {
    (void)readBlock;
    (void)writeBlock;
    (void)readTimeout;
    (void)writeTimeout;
  }
  ~InPort() override = default;

  // Takes the oldest waiting sample into the data variable; false, with the
  // variable unchanged, when nothing waits or the sample is no DataType.
  bool read()
  {
    const Waiting waiting = pop();
    if (!waiting.sample)
      return false;
    if (!waiting.foreign)
      return unmarshalSample(*waiting.sample, m_value);
    // Bytes from another process may fail half way: the variable only
    // takes a whole value.
    DataType incoming{};
    if (!unmarshalSample(*waiting.sample, incoming))
    {
      reject();
      return false;
    }
    m_value = incoming;
    return true;
  }

private:
  DataType& m_value;
};
}  // namespace RTC
