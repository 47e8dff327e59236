// The loadable test module "Ticker": writes the number of its cycle since
// activation (1, 2, 3 ...) on "count" every cycle, so that a reader sees
// whether the writer kept running and whether a value went missing.
#include "ModuleRegistration.h"
#include "rtm/DataFlowComponentBase.h"
#include "rtm/DataOutPort.h"
#include "rtm/Manager.h"
#include "rtm/idl/BasicDataTypeSkel.h"

namespace
{
// One key and its value a line.
// clang-format off
const char* const ticker_spec[] = {
    "implementation_id", "Ticker",
    "type_name", "Ticker",
    "description", "Writes its cycle number every cycle",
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

class Ticker : public RTC::DataFlowComponentBase
{
public:
  explicit Ticker(RTC::Manager* manager)
      : RTC::DataFlowComponentBase(manager), m_count(), m_countOut("count", m_count)
  {
  }

  RTC::ReturnCode_t onInitialize() override
  {
    addOutPort("count", m_countOut);
    return RTC::RTC_OK;
  }

  RTC::ReturnCode_t onActivated(RTC::UniqueId) override
  {
    m_count.data = 0;
    return RTC::RTC_OK;
  }

  RTC::ReturnCode_t onExecute(RTC::UniqueId) override
  {
    ++m_count.data;
    RTC::setTimestamp(m_count);
    m_countOut.write();
    return RTC::RTC_OK;
  }

private:
  RTC::TimedLong m_count;
  RTC::OutPort<RTC::TimedLong> m_countOut;
};
}  // namespace

extern "C"
{
  void TickerInit(RTC::Manager* manager)
  {
    remote_test::registerComponent<Ticker>(manager, ticker_spec);
  }
}
