/*
 * Joins the IPv4 table in /proc/net/tcp with the socket descriptors each process holds in
 * /proc/PID/fd, and sums the kernel queues on connections from sender to receiver. queuedBytes
 * matches a connection's two ends by their swapped addresses.
 */
#include "SocketQueues.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace remote_test
{
namespace
{
struct TcpSocket
{
  std::string local;
  std::string remote;
  unsigned long sendQueue = 0;
  unsigned long receiveQueue = 0;
  bool listening = false;
  unsigned long inode = 0;
};

// The state column's value for a listening socket.
const char* const kListen = "0A";

// Rows that do not parse up to the inode, or whose queue field lacks a colon, are skipped; a table
// that cannot be opened yields an empty list.
std::vector<TcpSocket> tcpSockets()
{
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the heading
  std::vector<TcpSocket> sockets;
  while (std::getline(table, line))
  {
    // sl local remote st tx_queue:rx_queue tr:when retrnsmt uid timeout inode
    std::istringstream fields(line);
    std::string slot, state, queues, timer, retransmits, uid, timeout;
    TcpSocket socket;
    fields >> slot >> socket.local >> socket.remote >> state >> queues >> timer >> retransmits >>
        uid >> timeout >> socket.inode;
    const size_t colon = queues.find(':');
    if (!fields || colon == std::string::npos)
      continue;
    socket.listening = state == kListen;
    // Both queues are hexadecimal: "0000001F:00000000" gives 31 unsent bytes and none unread.
    socket.sendQueue = std::stoul(queues.substr(0, colon), nullptr, 16);
    socket.receiveQueue = std::stoul(queues.substr(colon + 1), nullptr, 16);
    sockets.push_back(socket);
  }
  return sockets;
}

std::set<unsigned long> socketInodesOf(pid_t pid)
{
  std::set<unsigned long> inodes;
  // With the error_code overloads, a process that has gone gives an empty set rather than an
  // exception.
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
  {
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    // Targets read "socket:[12345]"; stoul stops at the closing bracket.
    if (target.compare(0, 8, "socket:[") == 0)
      inodes.insert(std::stoul(target.substr(8)));
  }
  return inodes;
}
}  // namespace

QueuedBytes queuedBytes(pid_t sender, pid_t receiver)
{
  const std::vector<TcpSocket> sockets = tcpSockets();
  const std::set<unsigned long> sending = socketInodesOf(sender);
  const std::set<unsigned long> receiving = socketInodesOf(receiver);
  // A connection the receiver has yet to accept is no socket of its own,
  // but stands at the address it listens on.
  std::set<std::string> listenedAt;
  for (const TcpSocket& socket : sockets)
  {
    if (socket.listening && receiving.count(socket.inode) != 0)
      listenedAt.insert(socket.local);
  }
  const auto received = [&](const TcpSocket& socket) {
    return !socket.listening &&
           (receiving.count(socket.inode) != 0 || listenedAt.count(socket.local) != 0);
  };
  QueuedBytes queued;
  for (const TcpSocket& from : sockets)
  {
    if (sending.count(from.inode) == 0)
      continue;
    for (const TcpSocket& to : sockets)
    {
      // The receiver's row of the connection gives the unread bytes and the sender's row the
      // unsent ones; each row's local address is the other's remote.
      if (received(to) && to.local == from.remote && to.remote == from.local)
      {
        queued.unread += to.receiveQueue;
        queued.unsent += from.sendQueue;
      }
    }
  }
  return queued;
}
}  // namespace remote_test
