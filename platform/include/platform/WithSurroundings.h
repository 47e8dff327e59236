// A component's own surroundings, given to it per instance so that tests can
// replace one component's windows, keys and pauses without touching another's.
#pragma once

#include <memory>
#include <utility>

#include "platform/Surroundings.h"

namespace platform
{
class WithSurroundings
{
public:
  // Only while none of the component's worker threads runs: a worker keeps
  // the surroundings it was started with.
  void setSurroundings(std::shared_ptr<Surroundings> surroundings)
  {
    m_surroundings = std::move(surroundings);
  }

protected:
  WithSurroundings() : m_surroundings(localSurroundings()) {}
  ~WithSurroundings() = default;

  std::shared_ptr<Surroundings> m_surroundings;
};
}  // namespace platform
