// A small component for the middleware's own tests, built as the loadable
// module "Relay": it multiplies what arrives on "in" by "gain" and writes it
// on "out". Its "fault" key makes onExecute fail on request and its
// "pause_ms" key stretches a cycle, so that tests can reach every state and
// catch a cycle in flight. Tests that link the module directly may look at
// what it recorded.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "rtm/DataFlowComponentBase.h"
#include "rtm/DataInPort.h"
#include "rtm/DataOutPort.h"
#include "rtm/Manager.h"
#include "rtm/idl/BasicDataTypeSkel.h"

class Relay : public RTC::DataFlowComponentBase
{
public:
  explicit Relay(RTC::Manager* manager);
  ~Relay() override = default;

  RTC::ReturnCode_t onInitialize() override;
  RTC::ReturnCode_t onFinalize() override;
  RTC::ReturnCode_t onStartup(RTC::UniqueId ec_id) override;
  RTC::ReturnCode_t onShutdown(RTC::UniqueId ec_id) override;
  RTC::ReturnCode_t onActivated(RTC::UniqueId ec_id) override;
  RTC::ReturnCode_t onDeactivated(RTC::UniqueId ec_id) override;
  RTC::ReturnCode_t onExecute(RTC::UniqueId ec_id) override;
  RTC::ReturnCode_t onAborting(RTC::UniqueId ec_id) override;
  RTC::ReturnCode_t onError(RTC::UniqueId ec_id) override;
  RTC::ReturnCode_t onReset(RTC::UniqueId ec_id) override;
  RTC::ReturnCode_t onStateUpdate(RTC::UniqueId ec_id) override;
  RTC::ReturnCode_t onRateChanged(RTC::UniqueId ec_id) override;

  // The callbacks every Relay of the process ran, by name, oldest first; it
  // outlives the components so that onFinalize can be seen too.
  static std::vector<std::string> journal();
  static void clearJournal();

  // Read only while the execution context is stepped by the caller.
  int gain() const { return m_gain; }
  const std::string& label() const { return m_label; }
  bool announces() const { return m_announce; }

  // Safe from any thread.
  // The gain the last onActivated or onExecute acted on.
  int lastGainUsed() const { return m_lastGainUsed; }
  bool insideCycle() const { return m_insideCycle; }
  // Whether "gain" ever changed while a cycle was running.
  bool sawGainChangeMidCycle() const { return m_gainChangedMidCycle; }

private:
  RTC::ReturnCode_t requestedFault();

  int m_gain;
  std::string m_label;
  bool m_announce;
  std::string m_fault;
  int m_pause_ms;
  RTC::TimedLong m_in;
  RTC::InPort<RTC::TimedLong> m_inIn;
  RTC::TimedLong m_out;
  RTC::OutPort<RTC::TimedLong> m_outOut;

  std::atomic<int> m_lastGainUsed{0};
  std::atomic<bool> m_insideCycle{false};
  std::atomic<bool> m_gainChangedMidCycle{false};
};

extern "C"
{
  void RelayInit(RTC::Manager* manager);
}
