// Ports as objects of the broker: how other processes write to an in-port and
// connect an out-port.
#pragma once

#include <rtm/idl/generated/Remote.hh>

#include "rtm/InPortBase.h"
#include "rtm/OutPortBase.h"

namespace RTC
{
// The object of a port, made on first demand and ended with the port.
RTCRemote::InPortControl_ptr inPortObject(InPortBase& port);
RTCRemote::OutPortControl_ptr outPortObject(OutPortBase& port);
}  // namespace RTC
