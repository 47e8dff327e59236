/*
 * Converts samples of a fixed set of port data types between marshalled bytes and one line of
 * text, in both directions. Each type pairs a format function with a read function. printAs
 * unmarshals the bytes, then puts the sample's timestamp before the formatted value. parseAs reads
 * text into a fresh value, stamps it with the current time and marshals it. The entry templates
 * bind each pair into a DataTypeText record, and table builds every record once for findDataType
 * to search by interface id.
 */
#include "DataTypeText.h"

#include <cmath>
#include <iomanip>
#include <sstream>
#include <vector>

#include "coil/stringutil.h"
#include "rtm/Timestamp.h"

namespace RTC
{
namespace
{
std::string stamp(const Time& tm)
{
  std::ostringstream out;
  // The nanoseconds are padded to nine digits so that the fraction reads correctly: sec 5 and nsec
  // 42 give "[5.000000042] ".
  out << "[" << tm.sec << "." << std::setw(9) << std::setfill('0') << tm.nsec << "] ";
  return out.str();
}

std::string number(double value)
{
  std::ostringstream out;
  // 17 significant digits are enough for any double to read back as the same value, so 0.1 prints
  // as 0.10000000000000001.
  out << std::setprecision(17) << value;
  return out.str();
}

// Numbers separated by commas (or by sep), each one parsed whole.
bool parseNumbers(const std::string& text, char sep, std::vector<double>& numbers)
{
  // One piece that does not parse fails the whole list, and numbers then holds only the pieces
  // read before it.
  numbers.clear();
  for (const std::string& piece : coil::split(text, sep))
  {
    double value;
    if (!coil::stringTo(value, piece.c_str()))
      return false;
    numbers.push_back(value);
  }
  return true;
}

template <class DataType, std::string (*Format)(const DataType&)>
bool printAs(const cdrMemoryStream& sample, std::string& line)
{
  DataType value{};
  // Bytes that are no value of DataType give false, and line is left as it was.
  if (!unmarshalSample(sample, value))
    return false;
  line = stamp(value.tm) + Format(value);
  return true;
}

template <class DataType, Parsed (*Read)(const std::string&, DataType&)>
Parsed parseAs(const std::string& text, CdrSample& sample)
{
  DataType value{};
  const Parsed parsed = Read(text, value);
  // kNoValue and kTooLarge pass straight through, and sample is left untouched in both cases.
  if (parsed != Parsed::kValue)
    return parsed;
  // The stamp is set only after a successful read, so the sample carries the time it was parsed.
  setTimestamp(value);
  sample = marshalSample(value);
  return Parsed::kValue;
}

// Timed scalars: the value alone.
template <class DataType>
std::string formatScalar(const DataType& value)
{
  // Every scalar goes through double, so a float 0.1 prints as 0.10000000149011612.
  return number(static_cast<double>(value.data));
}

template <class DataType, class Number>
Parsed readScalar(const std::string& text, DataType& value)
{
  Number parsed;
  // A text that Number does not take gives kNoValue, and value keeps its zero.
  if (!coil::stringTo(parsed, text.c_str()))
    return Parsed::kNoValue;
  value.data = parsed;
  return Parsed::kValue;
}

std::string formatBoolean(const TimedBoolean& value)
{
  return value.data ? "true" : "false";
}

Parsed readBoolean(const std::string& text, TimedBoolean& value)
{
  const std::string word = coil::trim(text);
  // Surrounding spaces are trimmed, but case still matters, so "True" is refused.
  if (word != "true" && word != "false" && word != "1" && word != "0")
    return Parsed::kNoValue;
  value.data = word == "true" || word == "1";
  return Parsed::kValue;
}

std::string formatString(const TimedString& value)
{
  return "\"" + std::string(value.data.in()) + "\"";
}

Parsed readString(const std::string& text, TimedString& value)
{
  // The text is taken as it stands, untrimmed, so no text is ever refused.
  value.data = text.c_str();
  return Parsed::kValue;
}

std::string formatPoint2D(const TimedPoint2D& value)
{
  return "x=" + number(value.data.x) + " y=" + number(value.data.y);
}

Parsed readPoint2D(const std::string& text, TimedPoint2D& value)
{
  std::vector<double> n;
  // Exactly two numbers are needed: "1.5,2" gives x=1.5 y=2, while "1,2,3" is refused.
  if (!parseNumbers(text, ',', n) || n.size() != 2)
    return Parsed::kNoValue;
  value.data.x = n[0];
  value.data.y = n[1];
  return Parsed::kValue;
}

std::string formatPose3D(const TimedPose3D& value)
{
  const Pose3D& p = value.data;
  return "x=" + number(p.position.x) + " y=" + number(p.position.y) + " z=" + number(p.position.z) +
         " r=" + number(p.orientation.r) + " p=" + number(p.orientation.p) +
         " yaw=" + number(p.orientation.y);
}

Parsed readPose3D(const std::string& text, TimedPose3D& value)
{
  std::vector<double> n;
  if (!parseNumbers(text, ',', n) || (n.size() != 3 && n.size() != 6))
    return Parsed::kNoValue;
  // With three numbers the orientation is padded with zeros: "1,2,3" gives r, p and yaw all 0.
  n.resize(6, 0.0);
  value.data.position.x = n[0];
  value.data.position.y = n[1];
  value.data.position.z = n[2];
  value.data.orientation.r = n[3];
  value.data.orientation.p = n[4];
  value.data.orientation.y = n[5];
  return Parsed::kValue;
}

std::string formatPointCloud(const PointCloud& value)
{
  std::string line = std::to_string(value.points.length()) + " points:";
  for (CORBA::ULong i = 0; i < value.points.length(); ++i)
  {
    const Point3D& p = value.points[i].point;
    line += " (" + number(p.x) + "," + number(p.y) + "," + number(p.z) + ")";
  }
  return line;
}

// "x,y[,z];x,y[,z];..."
Parsed readPointCloud(const std::string& text, PointCloud& value)
{
  const std::vector<std::string> points = coil::split(text, ';');
  // The sequence is sized to the number of ';' pieces before any piece is read.
  value.points.length(static_cast<CORBA::ULong>(points.size()));
  for (CORBA::ULong i = 0; i < points.size(); ++i)
  {
    std::vector<double> n;
    if (!parseNumbers(points[i], ',', n) || (n.size() != 2 && n.size() != 3))
      return Parsed::kNoValue;
    // A point of two numbers gets z=0: "1,2;3,4,5" yields (1,2,0) and (3,4,5).
    n.resize(3, 0.0);
    value.points[i].point.x = n[0];
    value.points[i].point.y = n[1];
    value.points[i].point.z = n[2];
  }
  return Parsed::kValue;
}

std::string formatRangeData(const RangeData& value)
{
  std::string line = std::to_string(value.ranges.length()) + " ranges:";
  for (CORBA::ULong i = 0; i < value.ranges.length(); ++i)
    line += " " + number(value.ranges[i]);
  return line;
}

Parsed readRangeData(const std::string& text, RangeData& value)
{
  std::vector<double> n;
  if (!parseNumbers(text, ',', n))
    return Parsed::kNoValue;
  // Any count of ranges is taken, with one sequence slot per number.
  value.ranges.length(static_cast<CORBA::ULong>(n.size()));
  for (CORBA::ULong i = 0; i < n.size(); ++i)
    value.ranges[i] = n[i];
  return Parsed::kValue;
}

std::string formatCameraImage(const CameraImage& value)
{
  return std::to_string(value.width) + "x" + std::to_string(value.height) +
         " bpp=" + std::to_string(value.bpp) + " format=\"" + value.format.in() + "\" " +
         std::to_string(value.pixels.length()) + " bytes";
}

// "WIDTHxHEIGHT[:BYTE]": an image of 3 bytes a pixel, every byte BYTE (0).
Parsed readCameraImage(const std::string& text, CameraImage& value)
{
  const std::string spec = coil::trim(text);
  const size_t x = spec.find('x');
  const size_t colon = spec.find(':');
  unsigned short width, height;
  unsigned short fill = 0;
  // width is the digits before the first 'x', height the digits up to the colon or the end, and
  // fill the digits after the colon, at most 255. For example, "640x480:128".
  if (x == std::string::npos || !coil::stringTo(width, spec.substr(0, x).c_str()) ||
      !coil::stringTo(
          height, spec.substr(x + 1, colon == std::string::npos ? std::string::npos : colon - x - 1)
                      .c_str()) ||
      (colon != std::string::npos &&
       (!coil::stringTo(fill, spec.substr(colon + 1).c_str()) || fill > 255)))
    return Parsed::kNoValue;
  // Never made when no message could carry it.
  const unsigned long long bytes = 3ull * width * height;
  // The sides are 16 bits wide, so 3*65535*65535 fits easily in 64 bits. For example, 640x480
  // needs 921600 bytes.
  if (bytes > omniORB::giopMaxMsgSize())
    return Parsed::kTooLarge;
  value.width = width;
  value.height = height;
  // 24 bits per pixel matches the 3 bytes per pixel counted above. format is not set here.
  value.bpp = 24;
  value.pixels.length(static_cast<CORBA::ULong>(bytes));
  std::fill(value.pixels.get_buffer(), value.pixels.get_buffer() + bytes,
            static_cast<CORBA::Octet>(fill));
  return Parsed::kValue;
}

template <class DataType, std::string (*Format)(const DataType&),
          Parsed (*Read)(const std::string&, DataType&)>
DataTypeText entry(const char* syntax)
{
  // The record's short name is derived from the id by shortTypeName.
  const std::string id = dataTypeId<DataType>();
  return DataTypeText{id, shortTypeName(id), &printAs<DataType, Format>, &parseAs<DataType, Read>,
                      syntax};
}

template <class DataType, class Number>
DataTypeText scalarEntry(const char* syntax)
{
  return entry<DataType, &formatScalar<DataType>, &readScalar<DataType, Number>>(syntax);
}

const std::vector<DataTypeText>& table()
{
  // The table is built once, on first use. A function-local static is initialised only once even
  // when several threads call at the same time.
  static const std::vector<DataTypeText> types{
      scalarEntry<TimedShort, short>("a whole number"),
      scalarEntry<TimedLong, int>("a whole number"),
      scalarEntry<TimedUShort, unsigned short>("a whole number"),
      scalarEntry<TimedULong, unsigned int>("a whole number"),
      scalarEntry<TimedFloat, float>("a number"),
      scalarEntry<TimedDouble, double>("a number"),
      entry<TimedBoolean, &formatBoolean, &readBoolean>("true, false, 1 or 0"),
      entry<TimedString, &formatString, &readString>("any text"),
      entry<TimedPoint2D, &formatPoint2D, &readPoint2D>("x,y"),
      entry<TimedPose3D, &formatPose3D, &readPose3D>("x,y,z[,roll,pitch,yaw]"),
      entry<PointCloud, &formatPointCloud, &readPointCloud>("x,y[,z];x,y[,z];..."),
      entry<RangeData, &formatRangeData, &readRangeData>("r0,r1,r2,..."),
      entry<CameraImage, &formatCameraImage, &readCameraImage>("WIDTHxHEIGHT[:BYTE]"),
  };
  return types;
}
}  // namespace

const DataTypeText* findDataType(const std::string& id)
{
  for (const DataTypeText& type : table())
  {
    // The search is linear over the table. The returned pointer stays valid because the static
    // table is never changed after it is built.
    if (type.id == id)
      return &type;
  }
  return nullptr;
}

std::string shortTypeName(const std::string& id)
{
  const std::string prefix = "IDL:RTC/";
  const std::string suffix = ":1.0";
  // The id must start with the prefix, end with the suffix and be long enough to hold both.
  // "IDL:RTC/1.0" has 11 characters, fewer than 12, so it is returned unchanged, while
  // "IDL:RTC/:1.0" yields an empty name.
  if (id.compare(0, prefix.size(), prefix) != 0 || id.size() < prefix.size() + suffix.size() ||
      id.compare(id.size() - suffix.size(), suffix.size(), suffix) != 0)
    return id;
  return id.substr(prefix.size(), id.size() - prefix.size() - suffix.size());
}
}  // namespace RTC
