// Distinct, demanding values of every data type the system's ports carry
// (extreme numbers, NaN and infinities, empty and full-size sequences, texts
// in Shift-JIS), and a complete, exact text of a value for comparing what
// was sent with what arrived.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <type_traits>

#include "rtm/CdrSample.h"

namespace remote_test
{
// sampleOf gives a different value for each index below this.
constexpr int kSampleKinds = 4;

// "TimedLong" for RTC::TimedLong: the stem of the Echo component's port names.
template <class DataType>
std::string typeName()
{
  const std::string id = RTC::dataTypeId<DataType>();  // "IDL:RTC/TimedLong:1.0"
  return id.substr(8, id.size() - 12);
}

namespace detail
{
template <class Number>
Number numberSample(int index)
{
  switch (index % kSampleKinds)
  {
    case 0: return std::numeric_limits<Number>::max();
    case 1: return std::numeric_limits<Number>::lowest();
    case 2: return static_cast<Number>(100.0 / 3);
    default:
      return std::is_floating_point<Number>::value ? std::numeric_limits<Number>::denorm_min() : 0;
  }
}

inline RTC::Point3D point3D(int index, double scale)
{
  return RTC::Point3D{index * scale, -scale / 3, 1e300 * scale};
}

inline RTC::Pose3D pose3D(int index)
{
  const double unusual[] = {std::nan(""), std::numeric_limits<double>::infinity(), -0.0, 5e-324};
  return RTC::Pose3D{
      point3D(index, 1.25),
      RTC::Orientation3D{unusual[index % 4], -unusual[(index + 1) % 4], 0.5 * index}};
}

// clang-format off
inline void fill(RTC::TimedShort& v, int i) { v.data = numberSample<CORBA::Short>(i); }
inline void fill(RTC::TimedLong& v, int i) { v.data = numberSample<CORBA::Long>(i); }
inline void fill(RTC::TimedUShort& v, int i) { v.data = numberSample<CORBA::UShort>(i); }
inline void fill(RTC::TimedULong& v, int i) { v.data = numberSample<CORBA::ULong>(i); }
inline void fill(RTC::TimedFloat& v, int i) { v.data = numberSample<CORBA::Float>(i); }
inline void fill(RTC::TimedDouble& v, int i) { v.data = numberSample<CORBA::Double>(i); }
inline void fill(RTC::TimedBoolean& v, int i) { v.data = i % 2 == 0; }
// clang-format on

inline void fill(RTC::TimedString& v, int i)
{
  // The system's console and speech texts are Shift-JIS bytes.
  const std::string texts[] = {"\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd", "",
                               std::string(5000, 'x') + "end", "a \"quoted\"\tline\n"};
  v.data = texts[i % kSampleKinds].c_str();
}

inline void fill(RTC::TimedPoint2D& v, int i)
{
  v.data = RTC::Point2D{1.5 * i - 2, -1e-300 * (i + 1)};
}
inline void fill(RTC::TimedPose3D& v, int i)
{
  v.data = pose3D(i);
}

inline void fill(RTC::PointCloud& v, int i)
{
  const CORBA::ULong count = 5 * i;
  v.points.length(count);
  for (CORBA::ULong k = 0; k < count; ++k)
    v.points[k] = RTC::PointCloudPoint{point3D(k, 0.5 + i),
                                       RTC::RGBColour{k / 255.0, 1 - k / 255.0, 0.5 * i}};
}

inline void fill(RTC::RangeData& v, int i)
{
  // A masked scan, an empty one, a full sensor sweep and a short one.
  const CORBA::ULong counts[] = {800, 0, 1081, 3};
  v.ranges.length(counts[i % kSampleKinds]);
  for (CORBA::ULong k = 0; k < v.ranges.length(); ++k)
    v.ranges[k] = k % 7 == 0 ? 0.0 : k * 1.001 + i;
  v.geometry.geometry = RTC::Geometry3D{pose3D(i), point3D(i, 2.0)};
  v.geometry.elementGeometries.length(i);
  for (int k = 0; k < i; ++k)
    v.geometry.elementGeometries[k] = RTC::Geometry3D{pose3D(k), point3D(k, 3.0)};
  v.config = RTC::RangerConfig{
      -2.0943951023931953, 2.0943951023931953, 0.006135923151542565, 20.0 + i, 5600.0, 1.0,
      10.0 / (i + 1)};
}

inline void fill(RTC::CameraImage& v, int i)
{
  const CORBA::UShort widths[] = {640, 0, 320, 640};
  const CORBA::UShort heights[] = {480, 0, 240, 1};
  const char* formats[] = {"bgr8", "", "rgb8", "\x82\xa0"};
  v.width = widths[i % kSampleKinds];
  v.height = heights[i % kSampleKinds];
  v.bpp = 24;
  v.format = formats[i % kSampleKinds];
  v.fDiv = 0.25 * i;
  const CORBA::ULong bytes = v.width * v.height * 3u;
  v.pixels.length(bytes);
  for (CORBA::ULong p = 0; p < bytes; ++p)
    v.pixels[p] = static_cast<CORBA::Octet>((p * 7 + i) % 251);
}

// Exact texts of the parts of a value.
inline std::string text(double value)
{
  std::ostringstream out;
  out << std::hexfloat << value;
  return out.str();
}
template <class Integer, class = std::enable_if_t<std::is_integral<Integer>::value>>
std::string text(Integer value)
{
  return std::to_string(value);
}
// clang-format off
inline std::string text(const _CORBA_String_member& value) { return "\"" + std::string(value.in()) + "\""; }
inline std::string text(const RTC::Time& t) { return text(t.sec) + "." + text(t.nsec); }
inline std::string text(const RTC::Point2D& p) { return "(" + text(p.x) + " " + text(p.y) + ")"; }
// clang-format on
inline std::string text(const RTC::Point3D& p)
{
  return "(" + text(p.x) + " " + text(p.y) + " " + text(p.z) + ")";
}
inline std::string text(const RTC::Pose3D& p)
{
  const RTC::Orientation3D& o = p.orientation;
  return text(p.position) + " (" + text(o.r) + " " + text(o.p) + " " + text(o.y) + ")";
}
inline std::string text(const RTC::Geometry3D& g)
{
  return text(g.pose) + " " + text(g.size);
}

// The elements of a sequence, one text each.
template <class Sequence>
std::string elements(const Sequence& sequence)
{
  std::string all = "[" + text(sequence.length()) + ":";
  for (CORBA::ULong k = 0; k < sequence.length(); ++k)
    all += " " + text(sequence[k]);
  return all + "]";
}
}  // namespace detail

template <class DataType>
DataType sampleOf(int index)
{
  DataType value{};
  value.tm = RTC::Time{1700000000u + index, 999999999u - index};
  detail::fill(value, index);
  return value;
}

// The timed scalars, points and poses: time and data.
template <class Timed>
std::string describe(const Timed& value)
{
  return detail::text(value.tm) + " " + detail::text(value.data);
}

inline std::string describe(const RTC::PointCloud& value)
{
  std::string all = detail::text(value.tm) + " " + detail::text(value.points.length());
  for (CORBA::ULong k = 0; k < value.points.length(); ++k)
  {
    const RTC::RGBColour& c = value.points[k].colour;
    all += " " + detail::text(value.points[k].point) + "/" + detail::text(c.r) + "," +
           detail::text(c.g) + "," + detail::text(c.b);
  }
  return all;
}

inline std::string describe(const RTC::RangeData& value)
{
  using detail::text;
  const RTC::RangerConfig& c = value.config;
  return text(value.tm) + " " + detail::elements(value.ranges) + " " +
         text(value.geometry.geometry) + " " + detail::elements(value.geometry.elementGeometries) +
         " " + text(c.minAngle) + " " + text(c.maxAngle) + " " + text(c.angularRes) + " " +
         text(c.minRange) + " " + text(c.maxRange) + " " + text(c.rangeRes) + " " +
         text(c.frequency);
}

inline std::string describe(const RTC::CameraImage& value)
{
  using detail::text;
  // The pixels as their count and a digest: 921600 bytes make no readable message.
  std::uint64_t digest = 14695981039346656037ull;
  for (CORBA::ULong p = 0; p < value.pixels.length(); ++p)
    digest = (digest ^ value.pixels[p]) * 1099511628211ull;
  return text(value.tm) + " " + text(value.width) + "x" + text(value.height) + " " +
         text(value.bpp) + " " + text(value.format) + " " + text(value.fDiv) + " " +
         text(value.pixels.length()) + " bytes #" + text(digest);
}
}  // namespace remote_test
