// Hosts one ScanCluster component and talks to it through its real ports:
// scans go in on "Range", masked scans come back from "Segmentated_Range".
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ComponentHarness.h"
#include "FakeSurroundings.h"
#include "ScanCluster.h"

namespace scan_cluster_test
{
using scan_cluster::kMaskedScanLength;

using Readings = std::vector<double>;
using Settings = std::vector<std::pair<std::string, std::string>>;

// The readings of one scan, or of an expected masked scan.
class Scan
{
public:
  explicit Scan(int readings = kMaskedScanLength, double fill = 0) : m_readings(readings, fill) {}
  Scan& set(int first, int last, double value);
  Scan& set(int step, double value) { return set(step, step, value); }
  const Readings& readings() const { return m_readings; }

private:
  Readings m_readings;
};

class ScanClusterTest : public ::testing::Test
{
protected:
  void TearDown() override;

  // Creates and activates the component with its configuration keys set
  // through the manager.
  void start(const Settings& settings = {});
  void send(const Scan& scan);
  // Every masked scan written since the last call, oldest first.
  std::vector<Readings> published();
  // Sends one scan, runs one cycle and gives the one masked scan it wrote.
  Readings process(const Scan& scan);

  std::unique_ptr<testing_support::ComponentHarness> harness;
  std::shared_ptr<testing_support::FakeSurroundings> fake =
      std::make_shared<testing_support::FakeSurroundings>();
  // Given to the components start() makes; the tests of the real window put
  // the process's own here.
  std::shared_ptr<platform::Surroundings> surroundings = fake;

private:
  RTC::RangeData m_scan{};
  RTC::OutPort<RTC::RangeData> m_scanWriter{"scan", m_scan};
  RTC::RangeData m_masked{};
  RTC::InPort<RTC::RangeData> m_maskedReader{"masked", m_masked, 64, false, false, 0, 0};
};
}  // namespace scan_cluster_test
