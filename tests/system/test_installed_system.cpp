// The system as `cmake --install` lays it out: run from a folder far from the
// clone on the installed configuration and scene, staged under DESTDIR, and
// built against by a component's author through the installed headers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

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

// `cmake --install` of this build into prefix, run in folder (where a
// relative prefix lies), staged under destDir when one is given.
ToolResult install(const ScratchDir& scratch, const std::string& folder, const std::string& prefix,
                   const std::string& destDir = "")
{
  return run(scratch, "install", "env",
             {"-C", folder, "DESTDIR=" + destDir, CMAKE_COMMAND, "--install", BUILD_DIR, "--prefix",
              prefix});
}

// text with every run of blanks and line breaks made one space.
std::string singleSpaced(const std::string& text)
{
  return std::regex_replace(text, std::regex("\\s+"), " ");
}

// The console shows a person: the evidence and mark lines, then a whole
// position line.
bool reportsPerson(const std::string& console)
{
  const std::string start = system_test::expectedReportStart();
  const size_t at = console.find(start);
  return at != std::string::npos && console.find('\n', at + start.size()) != std::string::npos;
}

// Where a row installs: prefix lies in the install's working folder, and is
// given to `cmake --install` as it stands when relative, else in full.
struct Layout
{
  std::string prefix;
  bool relative;
  // Under DESTDIR, where nothing runs: the files only wait to be packaged.
  bool staged;
};

std::string rowName(const Layout& layout)
{
  return std::string(layout.relative ? "relative" : "absolute") + " prefix \"" + layout.prefix +
         "\"" + (layout.staged ? " staged under DESTDIR" : "");
}

// One install of this build as a row lays it out, in a scratch folder of
// its own.
struct Installation
{
  explicit Installation(const Layout& layout)
      : folder(scratch.path() + "/work"),
        prefix(folder + "/" + layout.prefix),
        stage(layout.staged ? scratch.path() + "/stage" : "")
  {
    std::filesystem::create_directory(folder);
    result = install(scratch, folder, layout.relative ? layout.prefix : prefix, stage);
  }

  const ScratchDir scratch;
  const std::string folder;  // the install's working folder
  const std::string prefix;  // in full
  const std::string stage;   // empty unless staged
  ToolResult result;
};

void checkInstalled(const Layout& layout)
{
  const Installation installation(layout);
  const ScratchDir& scratch = installation.scratch;
  const std::string& prefix = installation.prefix;
  const std::string& stage = installation.stage;
  const ToolResult& installed = installation.result;
  ASSERT_TRUE(remote_test::succeeded(installed));
  if (layout.staged)
  {
    EXPECT_FALSE(std::filesystem::exists(prefix)) << remote_test::describe(installed);
  }

  // The configuration names the scene where it is once installed.
  const std::string scene = prefix + kDataFolder + "/scene/";
  const std::string configuration = prefix + kDataFolder + "/people-finder.conf";
  const struct
  {
    std::string key;
    std::vector<std::string> files;
  } settings[] = {
      {"CameraPlayer.conf.default.source", {"vtest_544.png", "vtest_549.png"}},
      {"RangePlayer.conf.default.scan_file", {"street_scan.txt"}},
  };
  ASSERT_TRUE(std::filesystem::is_regular_file(stage + configuration))
      << stage + configuration << " not installed\n"
      << remote_test::describe(installed);
  for (const auto& setting : settings)
  {
    std::string expected;
    for (const std::string& file : setting.files)
    {
      expected += (expected.empty() ? "" : ", ") + scene + file;
      EXPECT_TRUE(std::filesystem::is_regular_file(stage + scene + file))
          << stage + scene + file << " not installed\n"
          << remote_test::describe(installed);
    }
    EXPECT_EQ(expected, system_test::configurationValue(stage + configuration, setting.key));
  }
  if (layout.staged)
    return;

  // Nothing of the clone around: no config/, no scene/.
  const std::string elsewhere = scratch.path() + "/elsewhere";
  std::filesystem::create_directory(elsewhere);
  ChildProcess host("env", {"-C", elsewhere, prefix + "/bin/rtc-host", "-f", configuration},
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

TEST(InstalledSystem, NamesTheSceneByAbsolutePathsAndFindsThePersonFromAnotherWorkingFolder)
{
  const Layout layouts[] = {
      {"prefix", false, false},
      // Spaces in every path the configuration names.
      {"with spaces/the prefix", false, false},
      // Taken in the working folder of the install.
      {"rel prefix", true, false},
      // Staged for a package.
      {"prefix", false, true},
      {"rel prefix", true, true},
  };
  for (const Layout& layout : layouts)
  {
    SCOPED_TRACE(rowName(layout));
    checkInstalled(layout);
  }
}

// The configuration holds one value a line and lists of paths split at
// commas: an installed system named there could not be read.
TEST(InstalledSystem, RefusesAPrefixItsConfigurationCannotNameBeforeInstallingAnything)
{
  const Layout layouts[] = {
      {"a,b/inst", true, false},
      {"a,b/inst", false, false},
      {"line\nbreak", false, false},
      // The stage is no part of the installed paths; the prefix is.
      {"a,b/inst", false, true},
  };
  for (const Layout& layout : layouts)
  {
    SCOPED_TRACE(rowName(layout));
    const Installation installation(layout);
    const ToolResult& installed = installation.result;
    EXPECT_NE(0, installed.exitCode) << remote_test::describe(installed);
    // CMake breaks its message into lines.
    EXPECT_NE(std::string::npos, singleSpaced(installed.err)
                                     .find(singleSpaced("cannot install the people finder into \"" +
                                                        installation.prefix + kDataFolder + "\"")))
        << remote_test::describe(installed);
    EXPECT_TRUE(std::filesystem::is_empty(installation.folder)) << remote_test::describe(installed);
    EXPECT_FALSE(std::filesystem::exists(installation.stage + installation.prefix))
        << remote_test::describe(installed);
  }
}

TEST(InstalledHeaders, EachInAFolderOfItsOwnAndTheMiddlewareCompilesAgainstThemAlone)
{
  const ScratchDir scratch;
  const std::string prefix = scratch.path() + "/prefix";
  const ToolResult installed = install(scratch, scratch.path(), prefix);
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
