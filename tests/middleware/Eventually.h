// Waiting for what another thread does, with a bound so that a fault fails
// the test instead of hanging it.
#pragma once

#include <chrono>
#include <thread>

namespace middleware_test
{
// True as soon as condition holds; false when it still does not after two seconds.
template <class Condition>
bool eventually(Condition condition)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!condition())
  {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
}  // namespace middleware_test
