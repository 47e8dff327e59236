/*
 * Checks, by skipping over it with omniORB's type-code parser, that a marshalled sample holds one
 * whole value of the given type, and counts the bytes that value spans.
 */
#include "rtm/CdrSample.h"

#include <omniORB4/internal/tcParser.h>

namespace RTC
{
bool isWellFormed(const cdrMemoryStream& sample, CORBA::TypeCode_ptr type, size_t& bytes)
{
  cdrMemoryStream in(sample, 1);
  const CORBA::ULong start = in.currentInputPtr();
  try
  {
    omni::tcParser::skip(type, in);
  }
  catch (const CORBA::Exception&)
  {
    return false;
  }
  // Bytes left over after the value also make the sample malformed.
  if (in.checkInputOverrun(1, 1))
    return false;
  bytes = in.currentInputPtr() - start;
  return true;
}
}  // namespace RTC
