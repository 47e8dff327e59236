// Every data type the system's ports carry, as one line of text and back:
// what the control tool prints and injects.
#pragma once

#include <string>

#include "rtm/CdrSample.h"

namespace RTC
{
// What parse made of a text.
enum class Parsed
{
  kValue,
  kNoValue,   // the text is no value of the type
  kTooLarge,  // a value larger than the largest message
};

struct DataTypeText
{
  std::string id;         // "IDL:RTC/TimedLong:1.0"
  std::string shortName;  // "TimedLong"
  // One line for a marshalled sample; false when the bytes are no value.
  bool (*print)(const cdrMemoryStream& sample, std::string& line);
  // A sample, time-stamped now, from text.
  Parsed (*parse)(const std::string& text, CdrSample& sample);
  // What parse expects, for messages.
  const char* syntax;
};

// Null for a type the system does not use.
const DataTypeText* findDataType(const std::string& id);
// "TimedLong" for "IDL:RTC/TimedLong:1.0"; other ids unchanged.
std::string shortTypeName(const std::string& id);
}  // namespace RTC
