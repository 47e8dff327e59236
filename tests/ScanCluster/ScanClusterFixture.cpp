/*
 * Hosts one ScanCluster for a test and feeds it scans. start turns each setting into a manager
 * override under the default configuration set, builds a fresh harness, hands the component the
 * fixture's surroundings, wires the ports and activates. process then sends one scan, runs one
 * cycle and drains the masked scans, expecting exactly one.
 */
#include "ScanClusterFixture.h"

namespace scan_cluster_test
{
Scan& Scan::set(int first, int last, double value)
{
  // at() throws for a step beyond the scan, so a case that names one fails instead of writing past
  // the end.
  for (int step = first; step <= last; ++step)
    m_readings.at(step) = value;
  return *this;
}

void ScanClusterTest::TearDown()
{
  harness.reset();
}

void ScanClusterTest::start(const Settings& settings)
{
  std::vector<std::string> overrides;
  for (const auto& setting : settings)
    overrides.push_back("ScanCluster.conf.default." + setting.first + ":" + setting.second);
  // The old manager goes before the new one is made: there is one a process.
  harness.reset();
  harness.reset(new testing_support::ComponentHarness(ScanClusterInit, "ScanCluster", overrides));
  ASSERT_NE(harness->component(), nullptr);
  dynamic_cast<ScanCluster&>(*harness->component()).setSurroundings(surroundings);
  ASSERT_TRUE(m_scanWriter.connect(harness->inPort("Range")));
  ASSERT_TRUE(harness->outPort("Segmentated_Range").connect(m_maskedReader));
  ASSERT_EQ(harness->activate(), RTC::RTC_OK);
}

void ScanClusterTest::send(const Scan& scan)
{
  const Readings& readings = scan.readings();
  m_scan.ranges.length(static_cast<CORBA::ULong>(readings.size()));
  for (CORBA::ULong i = 0; i < readings.size(); ++i)
    m_scan.ranges[i] = readings[i];
  ASSERT_TRUE(m_scanWriter.write());
}

std::vector<Readings> ScanClusterTest::published()
{
  std::vector<Readings> all;
  while (m_maskedReader.read())
    all.emplace_back(m_masked.ranges.get_buffer(),
                     m_masked.ranges.get_buffer() + m_masked.ranges.length());
  return all;
}

Readings ScanClusterTest::process(const Scan& scan)
{
  send(scan);
  harness->tick();
  std::vector<Readings> written = published();
  // EXPECT lets the test go on; with nothing written an empty Readings comes back and fails any
  // full-length comparison.
  EXPECT_EQ(written.size(), 1u);
  return written.empty() ? Readings() : written.back();
}
}  // namespace scan_cluster_test
