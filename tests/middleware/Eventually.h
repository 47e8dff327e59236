// Waiting for what another thread or process does, with a bound so that a
// fault fails the test instead of hanging it. The bound is generous: a
// machine busy with other builds and test runs can be slow to get there, and
// a passing test never waits for the bound.
#pragma once

#include <chrono>
#include <thread>

namespace middleware_test
{
const auto kPatience = std::chrono::seconds(30);

// True as soon as condition holds; false when it still does not after patience.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds patience = kPatience)
{
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!condition())
  {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}
}  // namespace middleware_test
