/*
 * Trims text, splits it on a delimiter and parses settings into typed values. Every number parser
 * goes through parseWhole, which trims the text, runs the matching C library conversion and
 * accepts the result only if the whole trimmed text was consumed without a range error. Integers
 * are parsed at the widest width and then checked against the target type's limits. On any failure
 * the function returns false and leaves the output variable as it was.
 */
#include "coil/stringutil.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace coil
{
namespace
{
const char* const kBlanks = " \t\r\n";

// Parses the whole trimmed text with parse, which must consume all of it.
template <class Number, class Parse>
bool parseWhole(Number& out, const char* str, Parse parse)
{
  if (str == nullptr)
    return false;
  const std::string text = trim(str);
  if (text.empty())
    return false;
  char* end = nullptr;
  // Cleared first, so that an ERANGE left by some earlier call is not taken for this one's.
  errno = 0;
  Number value = parse(text.c_str(), &end);
  // Trailing text fails the parse: for "12abc", end stops two characters in, short of the end of
  // the text.
  if (errno == ERANGE || end != text.c_str() + text.size())
    return false;
  out = value;
  return true;
}

template <class Integer>
bool parseSigned(Integer& val, const char* str)
{
  long long wide = 0;
  if (!parseWhole(wide, str, [](const char* s, char** e) { return std::strtoll(s, e, 10); }))
    return false;
  // For a short, "40000" parses to 40000 as a long long but exceeds 32767, so the call fails and
  // val keeps its old value.
  if (wide < std::numeric_limits<Integer>::min() || wide > std::numeric_limits<Integer>::max())
    return false;
  val = static_cast<Integer>(wide);
  return true;
}

template <class Integer>
bool parseUnsigned(Integer& val, const char* str)
{
  // strtoull would turn "-1" into the largest value.
  if (str == nullptr || trim(str).compare(0, 1, "-") == 0)
    return false;
  unsigned long long wide = 0;
  if (!parseWhole(wide, str, [](const char* s, char** e) { return std::strtoull(s, e, 10); }))
    return false;
  if (wide > std::numeric_limits<Integer>::max())
    return false;
  val = static_cast<Integer>(wide);
  return true;
}
}  // namespace

std::string trim(const std::string& text)
{
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos)
    return std::string();
  const size_t last = text.find_last_not_of(kBlanks);
  // For "  ab ", first is 2 and last is 3, so the substring is the 2 characters "ab".
  return text.substr(first, last - first + 1);
}

std::vector<std::string> split(const std::string& text, char delimiter)
{
  std::vector<std::string> pieces;
  // Blank text yields no pieces rather than one empty piece.
  if (trim(text).empty())
    return pieces;
  size_t begin = 0;
  while (true)
  {
    const size_t end = text.find(delimiter, begin);
    // On the last piece end is npos, so end - begin wraps to a huge length and substr takes the
    // rest. For "a, ,b" the pieces are "a", "" and "b".
    pieces.push_back(trim(text.substr(begin, end - begin)));
    if (end == std::string::npos)
      return pieces;
    begin = end + 1;
  }
}

bool stringTo(std::string& val, const char* str)
{
  if (str == nullptr)
    return false;
  // Taken as it is, blanks included.
  val = str;
  return true;
}

bool stringTo(bool& val, const char* str)
{
  if (str == nullptr)
    return false;
  const std::string text = trim(str);
  // Only "0" and "1" are accepted, so "true" fails.
  if (text != "0" && text != "1")
    return false;
  val = text == "1";
  return true;
}

// clang-format off
bool stringTo(short& val, const char* str) { return parseSigned(val, str); }
bool stringTo(int& val, const char* str) { return parseSigned(val, str); }
bool stringTo(long& val, const char* str) { return parseSigned(val, str); }
bool stringTo(long long& val, const char* str) { return parseSigned(val, str); }
bool stringTo(unsigned short& val, const char* str) { return parseUnsigned(val, str); }
bool stringTo(unsigned int& val, const char* str) { return parseUnsigned(val, str); }
bool stringTo(unsigned long& val, const char* str) { return parseUnsigned(val, str); }
// clang-format on

// Not-a-number is no setting: every comparison with it would quietly fail.
template <class Real, class Parse>
bool parseReal(Real& val, const char* str, Parse parse)
{
  Real parsed;
  // An out-of-range value such as "1e999" fails through ERANGE, and so does trailing text.
  if (!parseWhole(parsed, str, parse) || std::isnan(parsed))
    return false;
  val = parsed;
  return true;
}

bool stringTo(float& val, const char* str)
{
  return parseReal(val, str, [](const char* s, char** e) { return std::strtof(s, e); });
}

bool stringTo(double& val, const char* str)
{
  return parseReal(val, str, [](const char* s, char** e) { return std::strtod(s, e); });
}
}  // namespace coil
