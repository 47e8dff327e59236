// A standard output that does not take what a tool writes to it ends the
// tool with a one-line reason and status 1, as in the standard Unix tools;
// so does a pipe whose reader has gone, unless SIGPIPE ends the tool first.
#pragma once

#include <string>

namespace RTC
{
// Empty while std::cout has taken everything written to it; otherwise
// "cannot write to standard output (REASON)". Asked right after each write,
// as the reason is the one that write left in errno. A pipe whose reader
// has gone ends the process by SIGPIPE, unless the process was started with
// SIGPIPE ignored: the broker ignores it for its own connections, which
// would otherwise keep the tool from ending as a standard tool does.
std::string standardOutputFailure();
}  // namespace RTC
