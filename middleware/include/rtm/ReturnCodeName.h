// The name of a callback's or a state change's result, for messages.
#pragma once

#include <RTC.hh>

namespace RTC
{
const char* returnCodeName(ReturnCode_t code);
}  // namespace RTC
