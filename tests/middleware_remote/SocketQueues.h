// What the kernel holds on the TCP connections from one process to another
// on this machine: the bytes that reached the receiver and it has not read,
// and the bytes the sender has handed to the kernel that have not reached
// it yet. Shows whether a message is on its way or still with its sender.
#pragma once

#include <sys/types.h>

namespace remote_test
{
struct QueuedBytes
{
  unsigned long unread = 0;
  unsigned long unsent = 0;
};

// From /proc/net/tcp, over the IPv4 connections from sender to receiver,
// also those the receiver has yet to accept.
QueuedBytes queuedBytes(pid_t sender, pid_t receiver);
}  // namespace remote_test
