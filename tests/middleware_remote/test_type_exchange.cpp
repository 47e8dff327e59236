// Two managers in two processes, their Echo components connected by rtc-ctl:
// values of every data type the system uses cross both processes intact and
// in the order they were sent.
#include <gtest/gtest.h>

#include "CollectingPort.h"
#include "PortCalls.h"
#include "RemoteSystem.h"
#include "SampleValues.h"

namespace
{
using namespace remote_test;

template <class DataType>
class TypeExchange : public ::testing::Test
{
protected:
  // The test reads what instance forwards on the port of this type.
  void watch(const std::string& instance, CollectingPort& watcher)
  {
    RTCRemote::OutPortControl_var out = system.outPort(instance, typeName<DataType>() + "_out");
    watcher.connectFrom(out);
  }

  static void expectSamples(CollectingPort& watcher, int count)
  {
    const std::vector<DataType> values = watcher.waitForValues<DataType>(count);
    ASSERT_EQ(static_cast<size_t>(count), values.size());
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(describe(sampleOf<DataType>(i)), describe(values[i])) << "sample " << i;
  }

  RemoteSystem system;
};

using SystemTypes =
    ::testing::Types<RTC::TimedShort, RTC::TimedLong, RTC::TimedUShort, RTC::TimedULong,
                     RTC::TimedFloat, RTC::TimedDouble, RTC::TimedBoolean, RTC::TimedString,
                     RTC::TimedPoint2D, RTC::TimedPose3D, RTC::PointCloud, RTC::RangeData,
                     RTC::CameraImage>;

struct TypeNames
{
  template <class DataType>
  static std::string GetName(int)
  {
    return typeName<DataType>();
  }
};
TYPED_TEST_SUITE(TypeExchange, SystemTypes, TypeNames);

TYPED_TEST(TypeExchange, ValuesCrossTwoProcessesIntactAndInOrder)
{
  using DataType = TypeParam;
  const std::string type = typeName<DataType>();
  RemoteSystem& remote = this->system;
  remote.startHost("A", "Echo");
  remote.startHost("B", "Echo");
  ASSERT_TRUE(succeeded(remote.ctl({"connect", "A." + type + "_out", "B." + type + "_in"})));
  // A's link to B comes first, so whatever the test sees from A, B has.
  CollectingPort fromA(RTC::dataTypeId<DataType>());
  CollectingPort fromB(RTC::dataTypeId<DataType>());
  this->watch("A", fromA);
  this->watch("B", fromB);

  // Each component is held while the samples reach its buffer, so that all
  // of them wait there together and must leave in the order they came.
  ASSERT_TRUE(succeeded(remote.ctl({"deactivate", "A"})));
  ASSERT_TRUE(succeeded(remote.ctl({"deactivate", "B"})));
  RTCRemote::InPortControl_var first = remote.inPort("A", type + "_in");
  const int count = 2 * kSampleKinds;
  for (int i = 0; i < count; ++i)
    ASSERT_EQ(RTCRemote::PUT_OK, putValue(first, sampleOf<DataType>(i))) << "sample " << i;
  ASSERT_TRUE(succeeded(remote.ctl({"activate", "A"})));
  this->expectSamples(fromA, count);
  ASSERT_TRUE(succeeded(remote.ctl({"activate", "B"})));
  this->expectSamples(fromB, count);
}
}  // namespace
