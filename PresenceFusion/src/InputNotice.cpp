/*
 * Builds the label for one port's notices as instance, colon and quoted port. The label names the
 * component type until nameInstance swaps in the instance name, and the port is kept for that
 * purpose.
 */
#include "InputNotice.h"

#include <utility>

namespace fusion
{
namespace
{
std::string sourceOf(const std::string& instance, const std::string& port)
{
  return instance + ": \"" + port + "\"";
}
}  // namespace

InputNotice::InputNotice(std::string port, Clock clock, std::ostream& out)
    : RTC::FaultReport(sourceOf("PresenceFusion", port), std::move(clock), out),
      m_port(std::move(port))
{
}

void InputNotice::nameInstance(const std::string& instance)
{
  rename(sourceOf(instance, m_port));
}
}  // namespace fusion
