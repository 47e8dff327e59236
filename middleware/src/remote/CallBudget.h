// How many bytes one call of a link may carry: as much as the link has been
// seen to move in half the call time-out, so that a call is never cut by the
// time-out while its bytes still move, and a link with a long round trip
// still carries many samples a call. It starts low, doubles with each full
// call that the link carries in time, and halves when a call is cut.
#pragma once

#include <chrono>
#include <cstddef>

namespace RTC
{
class CallBudget
{
public:
  // ceiling: what the largest message of either end leaves for pieces.
  CallBudget(size_t ceiling, std::chrono::milliseconds callTimeout);

  size_t bytes() const { return m_bytes; }
  // A call carried bytes and was answered after took.
  void carried(size_t bytes, std::chrono::steady_clock::duration took);
  // A call was cut part way by the time-out.
  void cut();

private:
  void set(double bytes);

  const size_t m_ceiling;
  const std::chrono::milliseconds m_callTimeout;
  size_t m_bytes;
};
}  // namespace RTC
