// What the kernel holds on the loopback TCP connections of a process: the
// bytes that reached it and it has not read, and the bytes its peers have
// handed to the kernel but that have not reached it yet. Shows whether a
// message to the process is on its way or still with its sender.
#pragma once

#include <sys/types.h>

namespace remote_test
{
struct QueuedBytes
{
  unsigned long unread = 0;
  unsigned long unsent = 0;
};

// From /proc/net/tcp, over every IPv4 connection of pid.
QueuedBytes queuedBytesTo(pid_t pid);
}  // namespace remote_test
