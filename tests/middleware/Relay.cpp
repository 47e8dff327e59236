/*
 * Implements the Relay test component and the module entry point that registers it with a manager.
 * RelayInit builds the profile from relay_spec and gives the manager RelayCreate and RelayDelete,
 * and onInitialize then adds the two ports and binds the five configuration keys. Every callback
 * appends its name to one process-wide journal behind a single mutex, which journal copies and
 * clearJournal empties. onExecute writes each new input sample multiplied by the gain it read at
 * the start of the cycle, then returns what the fault key asks for.
 */
#include "Relay.h"

#include <iostream>
#include <mutex>
#include <stdexcept>

#include "coil/Properties.h"
#include "coil/Time.h"
#include "rtm/idl/ExtendedDataTypesSkel.h"

namespace
{
// One key and its value a line.
// clang-format off
const char* const relay_spec[] = {
    "implementation_id", "Relay",
    "type_name", "Relay",
    "description", "Multiplies each sample by a gain",
    "version", "1.0.0",
    "vendor", "Ostrivane",
    "category", "Test",
    "activity_type", "PERIODIC",
    "kind", "DataFlowComponent",
    "max_instance", "2",
    "language", "C++",
    "lang_type", "compile",
    "conf.default.gain", "1",
    "conf.default.label", "relay",
    "conf.default.announce", "0",
    "conf.default.fault", "none",
    "conf.default.pause_ms", "0",
    "",
};
// clang-format on

std::mutex g_journalMutex;
// The journal is shared by every Relay in the process and no component clears it, so entries from
// earlier components stay until clearJournal.
std::vector<std::string> g_journal;

void record(const char* callback)
{
  std::lock_guard<std::mutex> lock(g_journalMutex);
  g_journal.push_back(callback);
}

// For the callbacks that only show they ran.
RTC::ReturnCode_t recorded(const char* callback)
{
  record(callback);
  return RTC::RTC_OK;
}

RTC::RTObject_impl* RelayCreate(RTC::Manager* manager)
{
  return new Relay(manager);
}

void RelayDelete(RTC::RTObject_impl* component)
{
  delete component;
}
}  // namespace

// The ports are built with their data members here but registered only in onInitialize.
Relay::Relay(RTC::Manager* manager)
    : RTC::DataFlowComponentBase(manager),
      m_in(),
      m_inIn("in", m_in),
      m_out(),
      m_outOut("out", m_out)
{
}

std::vector<std::string> Relay::journal()
{
  std::lock_guard<std::mutex> lock(g_journalMutex);
  // A copy is taken under the lock, so callers can read it while components keep recording.
  return g_journal;
}

void Relay::clearJournal()
{
  std::lock_guard<std::mutex> lock(g_journalMutex);
  g_journal.clear();
}

RTC::ReturnCode_t Relay::onInitialize()
{
  record("onInitialize");
  addInPort("in", m_inIn);
  addOutPort("out", m_outOut);
  bindParameter("gain", m_gain, "1");
  bindParameter("label", m_label, "relay");
  bindParameter("announce", m_announce, "0");
  bindParameter("fault", m_fault, "none");
  bindParameter("pause_ms", m_pause_ms, "0");
  return RTC::RTC_OK;
}

RTC::ReturnCode_t Relay::onFinalize()
{
  record("onFinalize");
  // The instance name lets a test tell which Relay printed.
  if (m_announce)
    std::cout << getInstanceName() << " finalized" << std::endl;
  return RTC::RTC_OK;
}

RTC::ReturnCode_t Relay::onStartup(RTC::UniqueId)
{
  record("onStartup");
  if (m_announce)
    std::cout << getInstanceName() << " started" << std::endl;
  return RTC::RTC_OK;
}

RTC::ReturnCode_t Relay::onShutdown(RTC::UniqueId)
{
  return recorded("onShutdown");
}

RTC::ReturnCode_t Relay::onActivated(RTC::UniqueId)
{
  record("onActivated");
  // Activation sets the gain in use before any cycle, so lastGainUsed already reflects a gain
  // applied at activation.
  m_lastGainUsed = m_gain;
  return RTC::RTC_OK;
}

RTC::ReturnCode_t Relay::onDeactivated(RTC::UniqueId)
{
  return recorded("onDeactivated");
}

RTC::ReturnCode_t Relay::onExecute(RTC::UniqueId)
{
  m_insideCycle = true;
  // The gain is read once, so every sample in the cycle gets the same value. Comparing it with
  // m_gain after the pause shows a change applied mid-cycle: with gain 2 and pause_ms 50, a change
  // to 3 during the sleep sets the flag while this cycle still doubles each input.
  const int gain = m_gain;
  if (m_pause_ms > 0)
    coil::usleep(static_cast<unsigned long>(m_pause_ms) * 1000);
  if (m_gain != gain)
    m_gainChangedMidCycle = true;
  m_lastGainUsed = gain;
  // Every waiting sample is drained and each yields one output with its timestamp kept, so none
  // are left for the next cycle.
  while (m_inIn.isNew())
  {
    m_inIn.read();
    m_out.tm = m_in.tm;
    m_out.data = m_in.data * gain;
    m_outOut.write();
  }
  // Recorded at the end, so that what follows it ran after the whole cycle.
  record("onExecute");
  m_insideCycle = false;
  // The fault comes after the cycle is recorded and the flag cleared, so a failing cycle still
  // shows as finished.
  return requestedFault();
}

RTC::ReturnCode_t Relay::requestedFault()
{
  // Only the texts error, std and corba fail the cycle; any other text, including the default
  // none, gives RTC_OK.
  if (m_fault == "error")
    return RTC::RTC_ERROR;
  if (m_fault == "std")
    throw std::runtime_error("Relay: requested fault");
  if (m_fault == "corba")
  {
    // Reading past a sequence's end is how a component meets a short scan.
    RTC::RangeData scan;
    scan.ranges.length(1);
    return scan.ranges[1] > 0 ? RTC::RTC_OK : RTC::RTC_ERROR;
  }
  return RTC::RTC_OK;
}

RTC::ReturnCode_t Relay::onAborting(RTC::UniqueId)
{
  return recorded("onAborting");
}

RTC::ReturnCode_t Relay::onError(RTC::UniqueId)
{
  return recorded("onError");
}

RTC::ReturnCode_t Relay::onReset(RTC::UniqueId)
{
  return recorded("onReset");
}

RTC::ReturnCode_t Relay::onStateUpdate(RTC::UniqueId)
{
  return recorded("onStateUpdate");
}

RTC::ReturnCode_t Relay::onRateChanged(RTC::UniqueId)
{
  return recorded("onRateChanged");
}

extern "C"
{
  void RelayInit(RTC::Manager* manager)
  {
    // relay_spec is a flat key, value list that ends at the empty string, and Properties reads it
    // into the profile.
    coil::Properties profile(relay_spec);
    manager->registerFactory(profile, RelayCreate, RelayDelete);
  }
}
