#include "rtm/CdrSample.h"

#include <omniORB4/internal/tcParser.h>

namespace RTC
{
bool isWellFormed(const cdrMemoryStream& sample, CORBA::TypeCode_ptr type)
{
  cdrMemoryStream in(sample, 1);
  try
  {
    omni::tcParser::skip(type, in);
  }
  catch (const CORBA::Exception&)
  {
    return false;
  }
  return !in.checkInputOverrun(1, 1);
}
}  // namespace RTC
