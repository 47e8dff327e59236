/*
 * Writes the clear only to a terminal, flushing so it appears at once.
 */
#include "platform/Console.h"

#include <unistd.h>

#include <cstdio>

namespace platform
{
void clearConsole()
{
  if (!isatty(STDOUT_FILENO))
    return;
  std::fputs("\033[H\033[2J", stdout);
  std::fflush(stdout);
}
}  // namespace platform
