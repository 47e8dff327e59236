// Notices of faults on standard error, each line naming where it comes from:
// a component instance, or the middleware itself ("rtm"). A fault that
// repeats is told once and then only counted, so that a producer sending one
// bad message in every batch cannot fill the console twenty lines a second.
#pragma once

#include <chrono>
#include <functional>
#include <iostream>
#include <map>
#include <string>

namespace RTC
{
// The source that the middleware's own notices name.
constexpr const char* kMiddlewareSource = "rtm";

// Writes "source: what" and a line end in one write, so that the notices of
// several threads never break into each other's lines.
void reportFault(const std::string& source, const std::string& what, std::ostream& out = std::cerr);

// Not shared between threads: each thread that reports keeps its own.
class FaultReport
{
public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // The shortest time between two lines about one kind of fault.
  static constexpr std::chrono::seconds kInterval{5};

  explicit FaultReport(std::string source, Clock clock = std::chrono::steady_clock::now,
                       std::ostream& out = std::cerr);

  // For a component, whose instance name is known only after construction.
  void rename(std::string source) { m_source = std::move(source); }

  // kind names the sort of fault, what tells this one. The first fault of a
  // kind is told at once; later ones are counted and told, with the newest,
  // once kInterval has passed since the last line about that kind.
  void fault(const std::string& kind, const std::string& what);
  // The fault of that kind is over: its next one is told at once again.
  void cleared(const std::string& kind) { m_told.erase(kind); }

private:
  struct Told
  {
    std::chrono::steady_clock::time_point at;
    long untold = 0;
  };

  std::string m_source;
  Clock m_clock;
  std::ostream& m_out;
  std::map<std::string, Told> m_told;
};
}  // namespace RTC
