// Range-sensor stand-in: plays recorded scans, or scans made from a scene of
// people in front of a wall, on "range".

#include <string>

#include "Pacer.h"
#include "PeerModule.h"
#include "ScanScene.h"
#include "rtm/DataFlowComponentBase.h"
#include "rtm/DataOutPort.h"
#include "rtm/FaultReport.h"

namespace
{
// One key and its value a line.
// clang-format off
const char* const kDefaults[] = {
    "scan_file", "",
    "scene", "wall=3000",
    "steps", "800",
    "scans_per_second", "10",
    "",
};
// clang-format on

class RangePlayer : public RTC::DataFlowComponentBase
{
public:
  // m_range is declared before m_rangeOut, so the port is bound to a message that is already
  // built.
  explicit RangePlayer(RTC::Manager* manager)
      : RTC::DataFlowComponentBase(manager), m_range(), m_rangeOut("range", m_range)
  {
  }

  RTC::ReturnCode_t onInitialize() override
  {
    addOutPort("range", m_rangeOut);
    bindParameter("scan_file", m_scanFile, "");
    bindParameter("scene", m_scene, "wall=3000");
    bindParameter("steps", m_steps, "800");
    bindParameter("scans_per_second", m_scansPerSecond, "10");
    return RTC::RTC_OK;
  }

  // A recording wins over a scene.
  RTC::ReturnCode_t onActivated(RTC::UniqueId) override
  {
    std::string why;
    // Scans are rebuilt at each activation, so a changed scan_file, scene or steps takes effect
    // then, and playback starts from the first scan.
    m_scans.clear();
    m_next = 0;
    if (!m_scanFile.empty())
    {
      // A recording that cannot be read refuses activation, with the reason that readScanFile
      // gives.
      if (!peers::readScanFile(m_scanFile, m_scans, why))
      {
        RTC::reportFault(getInstanceName(), why);
        return RTC::RTC_ERROR;
      }
    }
    else
    {
      peers::ScanScene scene;
      if (!peers::parseScene(m_scene, scene, why))
      {
        RTC::reportFault(getInstanceName(), "scene: " + why);
        return RTC::RTC_ERROR;
      }
      // A scene gives one scan, which is sent again every time.
      m_scans.push_back(peers::renderScan(scene, m_steps));
    }
    m_pacer.restart();
    return RTC::RTC_OK;
  }

  RTC::ReturnCode_t onExecute(RTC::UniqueId) override
  {
    // With no scan, or no scan due, the port stays silent for this execution.
    if (m_scans.empty() || !m_pacer.due(m_scansPerSecond))
      return RTC::RTC_OK;
    const std::vector<double>& scan = m_scans[m_next];
    // The modulo loops a recording: with three scans, m_next goes 0, 1, 2, 0.
    m_next = (m_next + 1) % m_scans.size();
    // The length follows each scan, so scans of different lengths go out as they are, and so does
    // the empty one that steps of 0 or less give; only ranges is filled in.
    m_range.ranges.length(static_cast<CORBA::ULong>(scan.size()));
    for (CORBA::ULong i = 0; i < scan.size(); ++i)
      m_range.ranges[i] = scan[i];
    m_rangeOut.write();
    return RTC::RTC_OK;
  }

private:
  std::string m_scanFile;
  std::string m_scene;
  int m_steps = 800;
  double m_scansPerSecond = 0;
  RTC::RangeData m_range;
  RTC::OutPort<RTC::RangeData> m_rangeOut;
  std::vector<std::vector<double>> m_scans;
  size_t m_next = 0;
  peers::Pacer m_pacer;
};
}  // namespace

extern "C" void RangePlayerInit(RTC::Manager* manager)
{
  peers::registerPeer<RangePlayer>(manager, "RangePlayer", "plays recorded or made-up range scans",
                                   kDefaults);
}
