// Messages that are not one value of the in-port's type, sent straight to
// the in-port's object as another process could: each is refused and
// counted, never read, and the component goes on working.
#include <gtest/gtest.h>

#include <cstring>

#include "CollectingPort.h"
#include "PortCalls.h"
#include "RemoteSystem.h"

namespace
{
using namespace remote_test;

// Overwrites the (native byte order) length field at offset.
Bytes withLength(Bytes bytes, size_t offset, CORBA::ULong length)
{
  std::memcpy(bytes.data() + offset, &length, sizeof(length));
  return bytes;
}

Bytes withoutLast(Bytes bytes, size_t count)
{
  bytes.resize(bytes.size() - count);
  return bytes;
}

Bytes withExtra(Bytes bytes)
{
  bytes.push_back(0);
  return bytes;
}

template <class DataType>
Bytes valid(DataType value = DataType())
{
  return marshalledBytes(value);
}

RTC::TimedString text(const char* data)
{
  RTC::TimedString value{};
  value.data = data;
  return value;
}

RTC::CameraImage tinyImage()
{
  RTC::CameraImage image{};
  image.width = 2;
  image.height = 1;
  image.pixels.length(6);
  return image;
}

struct Malformed
{
  std::string port;
  Bytes bytes;
  const char* what;
};

TEST(MalformedMessage, IsRejectedCountedAndTheComponentKeepsWorking)
{
  RemoteSystem system;
  system.startHost("E", "Echo");
  const Bytes image = valid(tinyImage());
  // Time (8 bytes) comes first; then the string's or the point list's length.
  const std::vector<Malformed> table{
      {"TimedLong_in", {}, "nothing"},
      {"TimedLong_in", {0xde, 0xad, 0xbe, 0xef, 0x01}, "five junk bytes"},
      {"TimedLong_in", withExtra(valid<RTC::TimedLong>()), "a value and one byte more"},
      {"TimedShort_in", valid<RTC::TimedLong>(), "a value of another type"},
      {"TimedString_in", withLength(valid(text("abc")), 8, 1000), "a text longer than the message"},
      {"TimedString_in", withLength(valid(text("abc")), 8, 3), "a text without its closing zero"},
      {"PointCloud_in", withLength(valid<RTC::PointCloud>(), 8, 0x7fffffff),
       "two billion points promised"},
      {"RangeData_in", withoutLast(valid<RTC::RangeData>(), 8), "a scan cut short"},
      {"CameraImage_in", withLength(image, image.size() - 6 - 4, 0xffffffff),
       "4 GB of pixels promised"},
  };
  for (const Malformed& row : table)
  {
    RTCRemote::InPortControl_var port = system.inPort("E", row.port);
    EXPECT_EQ(RTCRemote::PUT_REJECTED, putBytes(port, row.bytes)) << row.what;
  }

  const std::string listing = system.ctl({"list"}).out;
  for (const char* counted :
       {"in  TimedLong_in  TimedLong  rejected 3\n", "in  TimedShort_in  TimedShort  rejected 1\n",
        "in  TimedString_in  TimedString  rejected 2\n",
        "in  PointCloud_in  PointCloud  rejected 1\n", "in  RangeData_in  RangeData  rejected 1\n",
        "in  CameraImage_in  CameraImage  rejected 1\n"})
    EXPECT_NE(std::string::npos, listing.find(counted)) << counted << listing;

  // Still at work: a value injected afterwards comes out.
  CollectingPort received(RTC::dataTypeId<RTC::TimedLong>());
  RTCRemote::OutPortControl_var out = system.outPort("E", "TimedLong_out");
  received.connectFrom(out);
  EXPECT_TRUE(succeeded(system.ctl({"inject", "E.TimedLong_in", "42"})));
  const std::vector<RTC::TimedLong> values = received.waitForValues<RTC::TimedLong>(1);
  ASSERT_EQ(1u, values.size());
  EXPECT_EQ(42, values[0].data);
  EXPECT_TRUE(system.host("E").running());
}
}  // namespace
