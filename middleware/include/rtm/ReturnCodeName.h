// The name of a callback's or a state change's result, for messages.
#pragma once

#include <rtm/idl/generated/RTC.hh>

namespace RTC
{
const char* returnCodeName(ReturnCode_t code);
}  // namespace RTC
