// The console report's screen clear.
#pragma once

namespace platform
{
// Clears the terminal with an ANSI sequence, only when standard output is a
// terminal, so that logs and pipes stay clean.
void clearConsole();
}  // namespace platform
