// Whoever can reach a manager's endpoint can control its components, so by
// default every program listens on the loopback interface only.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>

#include "RemoteSystem.h"

namespace
{
using namespace remote_test;

// Collects the inode numbers of pid's sockets from the links in /proc/<pid>/fd; a process whose
// folder cannot be opened yields an empty set.
std::set<std::string> socketInodes(pid_t pid)
{
  std::set<std::string> inodes;
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  DIR* fds = opendir(folder.c_str());
  if (fds == nullptr)
    return inodes;
  while (dirent* entry = readdir(fds))
  {
    char target[256] = "";
    const std::string path = folder + "/" + entry->d_name;
    // readlink writes no closing zero and returns -1 on failure (as for "." and ".."), which
    // leaves text empty and skips the entry.
    const ssize_t length = readlink(path.c_str(), target, sizeof(target) - 1);
    const std::string text(target, length > 0 ? static_cast<size_t>(length) : 0);
    // A socket's link reads like "socket:[4711]": dropping the 8-byte prefix and the closing
    // bracket leaves "4711".
    if (text.compare(0, 8, "socket:[") == 0)
      inodes.insert(text.substr(8, text.size() - 9));
  }
  closedir(fds);
  return inodes;
}

// The local addresses ("0100007F:9C40" for 127.0.0.1:40000, as the kernel
// writes them) of the TCP sockets pid listens on.
std::vector<std::string> listeningAddresses(pid_t pid)
{
  const std::set<std::string> inodes = socketInodes(pid);
  std::vector<std::string> addresses;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"})
  {
    std::ifstream file(table);
    std::string line;
    std::getline(file, line);  // the heading
    while (std::getline(file, line))
    {
      std::istringstream fields(line);
      // The inode is the tenth field of a row in the kernel's tables.
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
      fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
          timeout >> inode;
      // "0A" is the listening state; the inode check keeps only pid's own sockets.
      if (state == "0A" && inodes.count(inode) != 0)
        addresses.push_back(local);
    }
  }
  return addresses;
}

void expectLoopbackOnly(ChildProcess& process)
{
  const std::vector<std::string> addresses = listeningAddresses(process.pid());
  EXPECT_FALSE(addresses.empty()) << process.describe();
  for (const std::string& address : addresses)
    EXPECT_EQ("0100007F", address.substr(0, address.find(':')))
        << process.program() << " listens on " << address;
}

TEST(LoopbackEndpoint, ManagersAndTheControlToolListenOnTheLoopbackInterfaceOnly)
{
  RemoteSystem system;
  expectLoopbackOnly(system.startHost("E", "Echo"));

  std::unique_ptr<ChildProcess> printer = system.startCtl({"print", "E.TimedLong_out"});
  // Waits until E lists the tool's link, so the tool is at work before its sockets are read.
  ASSERT_TRUE(system.waitForConnection("E", "TimedLong_out", "rtc-ctl.print"))
      << printer->describe();
  expectLoopbackOnly(*printer);
}
}  // namespace
