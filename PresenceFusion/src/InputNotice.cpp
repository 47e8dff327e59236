#include "InputNotice.h"

#include <utility>

namespace fusion
{
InputNotice::InputNotice(std::string port, Clock clock, std::ostream& out)
    : m_port(std::move(port)), m_clock(std::move(clock)), m_out(out)
{
}

void InputNotice::fault(const std::string& kind, const std::string& what)
{
  const std::chrono::steady_clock::time_point now = m_clock();
  const auto told = m_told.find(kind);
  if (told == m_told.end())
  {
    m_told.emplace(kind, Told{now});
    m_out << "PresenceFusion: \"" << m_port << "\": " << what << std::endl;
    return;
  }
  Told& last = told->second;
  ++last.untold;
  const std::chrono::steady_clock::duration since = now - last.at;
  if (since < kInterval)
    return;
  m_out << "PresenceFusion: \"" << m_port << "\": " << last.untold << " more in the last "
        << std::chrono::duration_cast<std::chrono::seconds>(since).count()
        << " s, the newest: " << what << std::endl;
  last = Told{now};
}
}  // namespace fusion
