/*
 * Gives each ReturnCode_t the name of its enumerator for use in messages; any other value reads as
 * "an unknown result".
 */
#include "rtm/ReturnCodeName.h"

namespace RTC
{
const char* returnCodeName(ReturnCode_t code)
{
  switch (code)
  {
    case RTC_OK: return "RTC_OK";
    case RTC_ERROR: return "RTC_ERROR";
    case BAD_PARAMETER: return "BAD_PARAMETER";
    case UNSUPPORTED: return "UNSUPPORTED";
    case OUT_OF_RESOURCES: return "OUT_OF_RESOURCES";
    case PRECONDITION_NOT_MET: return "PRECONDITION_NOT_MET";
    default: return "an unknown result";
  }
}
}  // namespace RTC
