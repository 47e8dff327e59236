// The system as `cmake --install` lays it out: run from a folder far from the
// clone on the installed configuration and scene, staged under DESTDIR, and
// built against by a component's author through the installed headers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ChildProcess.h"
#include "PeopleFinderSystem.h"
#include "RemoteSystem.h"
#include "ScratchDir.h"
#include "StreetScene.h"

namespace
{
using middleware_test::ScratchDir;
using remote_test::ChildProcess;
using remote_test::ToolResult;

// Copying the build is quick; a busy machine may still be slow at it.
const auto kToolPatience = std::chrono::seconds(120);
const std::string kDataFolder = "/share/people-finder";

// Runs program with args to its end, its output logged in scratch as name.
ToolResult run(const ScratchDir& scratch, const std::string& name, const std::string& program,
               const std::vector<std::string>& args)
{
  return remote_test::runToEnd(program, args, scratch.path() + "/" + name, kToolPatience);
}

// `cmake --install` of this build into prefix, staged under destDir when one
// is given.
ToolResult install(const ScratchDir& scratch, const std::string& prefix,
                   const std::string& destDir = "")
{
  return run(scratch, "install", CMAKE_COMMAND,
             {"-E", "env", "DESTDIR=" + destDir, CMAKE_COMMAND, "--install", BUILD_DIR, "--prefix",
              prefix});
}

// The console shows a person: the evidence and mark lines, then a whole
// position line.
bool reportsPerson(const std::string& console)
{
  const std::string start = system_test::expectedReportStart();
  const size_t at = console.find(start);
  return at != std::string::npos && console.find('\n', at + start.size()) != std::string::npos;
}

TEST(InstalledSystem, FindsThePersonOfTheStreetSceneFromAnotherWorkingFolder)
{
  const ScratchDir scratch;
  const std::string prefix = scratch.path() + "/prefix";
  const ToolResult installed = install(scratch, prefix);
  ASSERT_TRUE(remote_test::succeeded(installed));

  // Nothing of the clone around: no config/, no scene/.
  const std::string elsewhere = scratch.path() + "/elsewhere";
  std::filesystem::create_directory(elsewhere);
  std::filesystem::current_path(elsewhere);
  ChildProcess host(prefix + "/bin/rtc-host", {"-f", prefix + kDataFolder + "/people-finder.conf"},
                    scratch.path() + "/rtc-host");

  const bool reported =
      remote_test::eventually([&] { return !host.running() || reportsPerson(host.output()); },
                              remote_test::kStartUpPatience);
  ASSERT_TRUE(reported && host.running())
      << "waited up to " << remote_test::kStartUpPatience.count()
      << " s, while it ran, for the installed system started in " << elsewhere
      << " to report a person on its console:\n"
      << system_test::expectedReportStart() << "...\n"
      << remote_test::describe(installed) << host.describe();

  host.requestStop();
  EXPECT_EQ(0, host.wait(remote_test::kStartUpPatience)) << "SIGTERM should end it cleanly\n"
                                                         << host.describe();
}

TEST(InstalledSystem, StagedUnderDestdirNamesTheSceneUnderThePrefix)
{
  const ScratchDir scratch;
  const std::string prefix = scratch.path() + "/prefix";
  const std::string stage = scratch.path() + "/stage";
  const ToolResult installed = install(scratch, prefix, stage);
  ASSERT_TRUE(remote_test::succeeded(installed));
  EXPECT_FALSE(std::filesystem::exists(prefix)) << remote_test::describe(installed);

  const std::string scene = prefix + kDataFolder + "/scene/";
  const std::string configuration = stage + prefix + kDataFolder + "/people-finder.conf";
  const struct
  {
    std::string key;
    std::vector<std::string> files;
  } settings[] = {
      {"CameraPlayer.conf.default.source", {"vtest_544.png", "vtest_549.png"}},
      {"RangePlayer.conf.default.scan_file", {"street_scan.txt"}},
  };
  ASSERT_TRUE(std::filesystem::is_regular_file(configuration)) << configuration << " not staged\n"
                                                               << remote_test::describe(installed);
  for (const auto& setting : settings)
  {
    std::string expected;
    for (const std::string& file : setting.files)
    {
      expected += (expected.empty() ? "" : ", ") + scene + file;
      EXPECT_TRUE(std::filesystem::is_regular_file(stage + scene + file))
          << stage + scene + file << " not staged\n"
          << remote_test::describe(installed);
    }
    EXPECT_EQ(expected, system_test::configurationValue(configuration, setting.key));
  }
}

TEST(InstalledHeaders, EachInAFolderOfItsOwnAndTheMiddlewareCompilesAgainstThemAlone)
{
  const ScratchDir scratch;
  const std::string prefix = scratch.path() + "/prefix";
  const ToolResult installed = install(scratch, prefix);
  ASSERT_TRUE(remote_test::succeeded(installed));

  const std::string include = prefix + "/include";
  for (const auto& entry : std::filesystem::directory_iterator(include))
    EXPECT_TRUE(entry.is_directory()) << entry.path() << " lies loose in " << include;

  // Every middleware header, as a component's source includes it.
  std::ofstream source(scratch.path() + "/every_header.cpp");
  for (const std::string folder : {"rtm", "coil"})
  {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(include + "/" + folder))
    {
      if (entry.is_regular_file())
        source << "#include <" << std::filesystem::relative(entry.path(), include).string()
               << ">\n";
    }
  }
  source.close();
  const ToolResult compiled =
      run(scratch, "compile", CXX_COMPILER,
          {"-std=c++17", "-fsyntax-only", "-I" + include, scratch.path() + "/every_header.cpp"});
  EXPECT_TRUE(remote_test::succeeded(compiled));
}
}  // namespace
