// One marshalled (CDR) copy of a data value, shared read-only by every
// connection that receives it.
#pragma once

#include <omniORB4/CORBA.h>
#include <omniORB4/cdrStream.h>

#include <memory>
#include <string>

#include "rtm/Orb.h"
// Before the templates below, which look their operators up at definition.
#include "rtm/idl/InterfaceDataTypesSkel.h"

namespace RTC
{
using CdrSample = std::shared_ptr<const cdrMemoryStream>;

template <class DataType>
CdrSample marshalSample(const DataType& value)
{
  orb();
  // Large members (pixels, ranges) reserve their space in one step.
  auto stream = std::make_shared<cdrMemoryStream>(256);
  value >>= *stream;
  return stream;
}

// Takes a sample into value; false when the bytes do not form exactly one
// DataType, in which case value may hold part of it: check foreign samples
// with isWellFormed first.
template <class DataType>
bool unmarshalSample(const cdrMemoryStream& sample, DataType& value)
{
  cdrMemoryStream in(sample, 1);
  try
  {
    value <<= in;
  }
  catch (const CORBA::Exception&)
  {
    return false;
  }
  return !in.checkInputOverrun(1, 1);
}

// The type code of DataType, which describes its marshalled form.
template <class DataType>
CORBA::TypeCode_ptr dataTypeCode()
{
  static const CORBA::TypeCode_var code = [] {
    orb();
    CORBA::Any any;
    any <<= DataType();
    return any.type();
  }();
  return code.in();
}

// The repository id of DataType ("IDL:RTC/TimedLong:1.0"), which both ends of
// a connection must share.
template <class DataType>
std::string dataTypeId()
{
  return dataTypeCode<DataType>()->id();
}

// True when the bytes form exactly one value of the type, then with their
// count in bytes; walks them without copying any. (A sample read from a
// received buffer knows no size of its own.)
bool isWellFormed(const cdrMemoryStream& sample, CORBA::TypeCode_ptr type, size_t& bytes);
}  // namespace RTC
