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
  // variable unchanged, when nothing waits.
  bool read()
  {
    CdrSample sample = pop();
    return sample && unmarshalSample(*sample, m_value);
  }

private:
  DataType& m_value;
};
}  // namespace RTC
