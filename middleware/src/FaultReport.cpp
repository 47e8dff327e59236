/*
 * Writes fault messages, one line each, prefixed with their source, and throttles repeats by kind:
 * the first fault of a kind prints at once, later ones are counted and printed as one summary with
 * the newest message at most once per kInterval.
 */
#include "rtm/FaultReport.h"

#include <utility>

namespace RTC
{
void reportFault(const std::string& source, const std::string& what, std::ostream& out)
{
  out << source + ": " + what + "\n" << std::flush;
}

FaultReport::FaultReport(std::string source, Clock clock, std::ostream& out)
    : m_source(std::move(source)), m_clock(std::move(clock)), m_out(out)
{
}

void FaultReport::fault(const std::string& kind, const std::string& what)
{
  const std::chrono::steady_clock::time_point now = m_clock();
  const auto told = m_told.find(kind);
  if (told == m_told.end())
  {
    m_told.emplace(kind, Told{now});
    reportFault(m_source, what, m_out);
    return;
  }
  Told& last = told->second;
  // Example: faults two to four of a kind arriving within the interval only count; a fifth after
  // it prints "4 more in the last N s".
  ++last.untold;
  const std::chrono::steady_clock::duration since = now - last.at;
  if (since < kInterval)
    return;
  reportFault(m_source,
              std::to_string(last.untold) + " more in the last " +
                  std::to_string(std::chrono::duration_cast<std::chrono::seconds>(since).count()) +
                  " s, the newest: " + what,
              m_out);
  // Resets the count and the clock for the next interval.
  last = Told{now};
}
}  // namespace RTC
