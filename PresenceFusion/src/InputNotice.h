// What is wrong with an input, told on standard error without flooding it:
// a producer that sends one bad message in every batch would otherwise fill
// the console twenty lines a second.
#pragma once

#include <chrono>
#include <functional>
#include <iostream>
#include <map>
#include <string>

namespace fusion
{
class InputNotice
{
public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // The shortest time between two lines about one kind of fault.
  static constexpr std::chrono::seconds kInterval{5};

  explicit InputNotice(std::string port, Clock clock = std::chrono::steady_clock::now,
                       std::ostream& out = std::cerr);

  // kind names the sort of fault, what tells this one. The first fault of a
  // kind is told at once; later ones are counted and told, with the newest,
  // once kInterval has passed since the last line about that kind.
  void fault(const std::string& kind, const std::string& what);

private:
  struct Told
  {
    std::chrono::steady_clock::time_point at;
    long untold = 0;
  };

  std::string m_port;
  Clock m_clock;
  std::ostream& m_out;
  std::map<std::string, Told> m_told;
};
}  // namespace fusion
