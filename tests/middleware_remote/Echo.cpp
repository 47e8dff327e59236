// The loadable test module "Echo": one component with, for every data type
// the system's ports carry, an in-port "<Type>_in" and an out-port
// "<Type>_out"; each cycle it forwards every waiting sample unchanged, so
// that values can be sent through a chain of processes and compared.
#include <memory>
#include <string>
#include <vector>

#include "ModuleRegistration.h"
#include "rtm/DataFlowComponentBase.h"
#include "rtm/DataInPort.h"
#include "rtm/DataOutPort.h"
#include "rtm/Manager.h"
#include "rtm/idl/BasicDataTypeSkel.h"
#include "rtm/idl/ExtendedDataTypesSkel.h"
#include "rtm/idl/InterfaceDataTypesSkel.h"

namespace
{
// One key and its value a line.
// clang-format off
const char* const echo_spec[] = {
    "implementation_id", "Echo",
    "type_name", "Echo",
    "description", "Forwards every sample of every data type unchanged",
    "version", "1.0.0",
    "vendor", "Ostrivane",
    "category", "Test",
    "activity_type", "PERIODIC",
    "kind", "DataFlowComponent",
    "max_instance", "1",
    "language", "C++",
    "lang_type", "compile",
    "",
};
// clang-format on

// The two ports of one data type.
class Lane
{
public:
  virtual ~Lane() = default;
  virtual RTC::InPortBase& in() = 0;
  virtual RTC::OutPortBase& out() = 0;
  virtual void forward() = 0;
};

template <class DataType>
class TypedLane : public Lane
{
public:
  explicit TypedLane(const std::string& typeName)
      : m_value(),
        m_in((typeName + "_in").c_str(), m_value, 64, false, false, 0, 0),
        m_out((typeName + "_out").c_str(), m_value)
  {
  }
  RTC::InPortBase& in() override { return m_in; }
  RTC::OutPortBase& out() override { return m_out; }
  void forward() override
  {
    while (m_in.isNew())
    {
      if (m_in.read())
        m_out.write();
    }
  }

private:
  DataType m_value;
  RTC::InPort<DataType> m_in;
  RTC::OutPort<DataType> m_out;
};

class Echo : public RTC::DataFlowComponentBase
{
public:
  explicit Echo(RTC::Manager* manager) : RTC::DataFlowComponentBase(manager)
  {
    addLane<RTC::TimedShort>("TimedShort");
    addLane<RTC::TimedLong>("TimedLong");
    addLane<RTC::TimedUShort>("TimedUShort");
    addLane<RTC::TimedULong>("TimedULong");
    addLane<RTC::TimedFloat>("TimedFloat");
    addLane<RTC::TimedDouble>("TimedDouble");
    addLane<RTC::TimedBoolean>("TimedBoolean");
    addLane<RTC::TimedString>("TimedString");
    addLane<RTC::TimedPoint2D>("TimedPoint2D");
    addLane<RTC::TimedPose3D>("TimedPose3D");
    addLane<RTC::PointCloud>("PointCloud");
    addLane<RTC::RangeData>("RangeData");
    addLane<RTC::CameraImage>("CameraImage");
  }

  RTC::ReturnCode_t onInitialize() override
  {
    for (const std::unique_ptr<Lane>& lane : m_lanes)
      addInPort(lane->in().getName().c_str(), lane->in());
    for (const std::unique_ptr<Lane>& lane : m_lanes)
      addOutPort(lane->out().getName().c_str(), lane->out());
    return RTC::RTC_OK;
  }

  RTC::ReturnCode_t onExecute(RTC::UniqueId) override
  {
    for (const std::unique_ptr<Lane>& lane : m_lanes)
      lane->forward();
    return RTC::RTC_OK;
  }

private:
  template <class DataType>
  void addLane(const std::string& typeName)
  {
    m_lanes.emplace_back(new TypedLane<DataType>(typeName));
  }

  std::vector<std::unique_ptr<Lane>> m_lanes;
};
}  // namespace

extern "C"
{
  void EchoInit(RTC::Manager* manager)
  {
    remote_test::registerComponent<Echo>(manager, echo_spec);
  }
}
