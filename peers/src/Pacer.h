// Lets a stand-in produce at its own rate, whatever its execution context's.
#pragma once

#include <chrono>

namespace peers
{
class Pacer
{
public:
  // True when at least 1 / perSecond seconds passed since the last true; a
  // rate of 0 or less never gives true.
  bool due(double perSecond)
  {
    if (!(perSecond > 0))
      return false;
    const auto now = std::chrono::steady_clock::now();
    const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / perSecond));
    if (m_started && now - m_last < interval)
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
