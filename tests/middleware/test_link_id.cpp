// Link ids, "HOST:PID:RANDOM:N": RANDOM, drawn once a process, tells apart
// processes with the same host name and process id, such as programs in
// containers (each the first process of a PID namespace of its own) or
// programs started again after a reboot.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "rtm/PortBase.h"

namespace
{
// Host, process id, at least 64 random bits, and the number of the link.
const std::regex kIdForm("(.+):([0-9]+):([0-9a-f]{16,}):([0-9]+)");

// The id of the first link of a new process forked from this one.
std::string firstIdOfANewProcess()
{
  int ends[2];
  if (pipe(ends) != 0)
    return "no pipe";
  const pid_t child = fork();
  if (child == 0)
  {
    const std::string id = RTC::Connection::newId();
    _exit(write(ends[1], id.data(), id.size()) == static_cast<ssize_t>(id.size()) ? 0 : 1);
  }
  close(ends[1]);
  std::string id;
  char buffer[256];
  for (ssize_t got; (got = read(ends[0], buffer, sizeof(buffer))) > 0;)
    id.append(buffer, static_cast<size_t>(got));
  close(ends[0]);
  waitpid(child, nullptr, 0);
  return id;
}

TEST(LinkId, CarriesRandomBitsOfItsProcessBeyondHostAndPid)
{
  // Before this process makes an id of its own, which its children would
  // inherit the random part of.
  const std::string ofOneProcess = firstIdOfANewProcess();
  const std::string ofAnother = firstIdOfANewProcess();
  const std::string first = RTC::Connection::newId();
  const std::string second = RTC::Connection::newId();

  std::smatch one, another, firstParts, secondParts;
  ASSERT_TRUE(std::regex_match(ofOneProcess, one, kIdForm)) << ofOneProcess;
  ASSERT_TRUE(std::regex_match(ofAnother, another, kIdForm)) << ofAnother;
  ASSERT_TRUE(std::regex_match(first, firstParts, kIdForm)) << first;
  ASSERT_TRUE(std::regex_match(second, secondParts, kIdForm)) << second;
  EXPECT_NE(one[3], another[3]) << ofOneProcess << " and " << ofAnother;
  EXPECT_NE(one[3], firstParts[3]) << ofOneProcess << " and " << first;

  EXPECT_EQ(std::to_string(getpid()), firstParts[2].str()) << first;
  EXPECT_NE(first, second);
  EXPECT_EQ(firstParts[3], secondParts[3]) << first << " and " << second;
}
}  // namespace
