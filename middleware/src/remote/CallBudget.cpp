#include "CallBudget.h"

#include <algorithm>

namespace RTC
{
namespace
{
// Before anything is measured: a slow network's rate.
const double kFirstBytesPerSecond = 256 * 1024;
// Small enough to cross a slow network within a short time-out.
const size_t kFloor = 16 * 1024;

double seconds(std::chrono::steady_clock::duration d)
{
  return std::chrono::duration<double>(d).count();
}
}  // namespace

CallBudget::CallBudget(size_t ceiling, std::chrono::milliseconds callTimeout)
    : m_ceiling(ceiling), m_callTimeout(callTimeout), m_bytes(0)
{
  set(kFirstBytesPerSecond * seconds(callTimeout) / 2);
}

void CallBudget::carried(size_t bytes, std::chrono::steady_clock::duration took)
{
  // A call with little to carry says little about the link's rate.
  if (bytes * 2 < m_bytes)
    return;
  const double rate = static_cast<double>(bytes) / std::max(seconds(took), 1e-6);
  set(std::min(rate * seconds(m_callTimeout) / 2, 2.0 * static_cast<double>(m_bytes)));
}

void CallBudget::cut()
{
  set(static_cast<double>(m_bytes) / 2);
}

void CallBudget::set(double bytes)
{
  const double floor = static_cast<double>(std::min(kFloor, m_ceiling));
  m_bytes = static_cast<size_t>(std::clamp(bytes, floor, static_cast<double>(m_ceiling)));
}
}  // namespace RTC
