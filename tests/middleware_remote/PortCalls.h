// Messages sent straight to an in-port object, as an out-port of another
// process sends them, but on no link (as rtc-ctl inject sends them).
#pragma once

#include <rtm/idl/generated/Remote.hh>

#include <vector>

#include "rtm/CdrSample.h"

namespace remote_test
{
using Bytes = std::vector<CORBA::Octet>;

template <class DataType>
Bytes marshalledBytes(const DataType& value)
{
  const RTC::CdrSample sample = RTC::marshalSample(value);
  const auto* begin = static_cast<const CORBA::Octet*>(sample->bufPtr());
  return Bytes(begin, begin + sample->bufSize());
}

inline RTCRemote::PutResult putBytes(RTCRemote::InPortControl_ptr port, Bytes bytes)
{
  const auto length = static_cast<CORBA::ULong>(bytes.size());
  RTCRemote::CdrData data(length, length, bytes.data(), false);
  return port->put("", 0, data);
}

template <class DataType>
RTCRemote::PutResult putValue(RTCRemote::InPortControl_ptr port, const DataType& value)
{
  return putBytes(port, marshalledBytes(value));
}
}  // namespace remote_test
