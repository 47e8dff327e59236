// What a cycle's key poll found, so that a caller reads which way it went
// rather than a bare bool.
#pragma once

namespace platform
{
enum class KeyOutcome
{
  Continue,
  QuitKeyPressed,
};

// The outcome of a poll that returned key, for a component whose quit key is
// quitKey.
inline KeyOutcome keyOutcome(int key, int quitKey)
{
  return key == quitKey ? KeyOutcome::QuitKeyPressed : KeyOutcome::Continue;
}
}  // namespace platform
