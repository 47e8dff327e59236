#include "OutputFailure.h"

#include <pthread.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>

namespace RTC
{
namespace
{
// As the process was started: read as the library loads, before any broker.
const bool g_sigpipeIgnoredAtStart = [] {
  struct sigaction inherited = {};
  sigaction(SIGPIPE, nullptr, &inherited);
  return inherited.sa_handler == SIG_IGN;
}();

void endBySigpipe()
{
  std::signal(SIGPIPE, SIG_DFL);
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
  std::raise(SIGPIPE);
}
}  // namespace

std::string standardOutputFailure()
{
  if (std::cout)
    return "";
  const int reason = errno;
  if (reason == EPIPE && !g_sigpipeIgnoredAtStart)
    endBySigpipe();
  return "cannot write to standard output (" + std::string(std::strerror(reason)) + ")";
}
}  // namespace RTC
