// The notices about one in-port's messages, each line naming the instance
// and the port: PresenceFusion0: "Faces": what.
#pragma once

#include <string>

#include "rtm/FaultReport.h"

namespace fusion
{
class InputNotice : public RTC::FaultReport
{
public:
  // Until nameInstance, the lines name the component type.
  explicit InputNotice(std::string port, Clock clock = std::chrono::steady_clock::now,
                       std::ostream& out = std::cerr);

  void nameInstance(const std::string& instance);

private:
  std::string m_port;
};
}  // namespace fusion
