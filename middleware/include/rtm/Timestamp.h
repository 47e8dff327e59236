// Stamps a data value with the wall clock.
#pragma once

#include <sys/time.h>

namespace RTC
{
template <class DataType>
void setTimestamp(DataType& data)
{
  timeval now;
  gettimeofday(&now, nullptr);
  data.tm.sec = static_cast<CORBA::ULong>(now.tv_sec);
  data.tm.nsec = static_cast<CORBA::ULong>(now.tv_usec) * 1000;
}
}  // namespace RTC
