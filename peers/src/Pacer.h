// Lets a stand-in produce at its own rate, whatever its execution context's.
#pragma once

#include <chrono>
#include <cmath>

namespace peers
{
class Pacer
{
public:
  // True when at least 1 / perSecond seconds passed since the last true; a
  // rate of 0 or less never gives true.
  bool due(double perSecond)
  {
    if (!(perSecond > 0) || !std::isfinite(perSecond))
      return false;
    const auto now = std::chrono::steady_clock::now();
    if (m_started && std::chrono::duration<double>(now - m_last).count() < 1.0 / perSecond)
      return false;
    m_started = true;
    m_last = now;
    return true;
  }
  void restart() { m_started = false; }

private:
  bool m_started = false;
  std::chrono::steady_clock::time_point m_last;
};
}  // namespace peers
