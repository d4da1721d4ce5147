// The sysop's first look at the programs: --help, --version, the manual
// pages and their installation.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "platform/version.h"
#include "tests/e2e/harness.h"

namespace e2e {
namespace {

// Runs the built programs, man and the install script, and compares their output, exit codes and
// files with the build's version and the manual sources. Door keeps zelvina's caller output apart
// from its local output; shell command lines go through RunCommand, where redirections pick the
// stream to look at. NamedOptions ties usage to manual: what it finds in a program's --help must
// also stand in the rendered page.
const std::string kZeldata = ZELVINA_BUILD_DIR "/tools/zeldata";

// Every option or command a usage text names (a word after "zelvina" or
// "zeldata", or any "--word" / "-X"), for the check that the manual page
// documents each one.
std::set<std::string> NamedOptions(const std::string& usage, const std::string& program) {
  std::set<std::string> names;
  // The separator before the dash keeps a hyphen inside a word from counting as an option:
  // "[-h|--help]" gives "-h" and "--help", while "drop-file" gives nothing.
  std::regex option("(^|[\\s\\[|])(--?[A-Za-z][a-z]*)");
  for (std::sregex_iterator it(usage.begin(), usage.end(), option), end; it != end; ++it) {
    names.insert((*it)[2]);
  }
  // The optional group skips "league": "zeldata league send" would give "send", and "zeldata
  // compile" gives "compile".
  std::regex command(program + " (?:league )?([a-z]+)");
  for (std::sregex_iterator it(usage.begin(), usage.end(), command), end; it != end; ++it) {
    names.insert((*it)[1]);
  }
  return names;
}

TEST(SysopTools, HelpAndVersionOnStandardOutputWithExitZero) {
  const std::string version = kGameVersion;
  ASSERT_TRUE(std::regex_match(version, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+")));
  {
    GameDir dir;
    DoorOptions options;
    options.args = {"--version"};
    Door door(dir, options);
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_EQ(door.Output(), "zelvina " + version + "\n");
    EXPECT_EQ(door.LocalOutput(), "");
  }
  {
    GameDir dir;
    DoorOptions options;
    options.args = {"--help"};
    Door door(dir, options);
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_EQ(door.Output().rfind("Usage: zelvina ", 0), 0u) << door.Output();
    EXPECT_NE(door.Output().find("Zelvina " + version), std::string::npos);
    EXPECT_EQ(door.LocalOutput(), "");
    // The directory is new for this run, so a log found here could come only from --help having
    // gone on to start one.
    EXPECT_FALSE(dir.Exists("zelvina.log"));
  }
  GameDir dir;
  std::string out;
  EXPECT_EQ(RunCommand("'" + kZeldata + "' --version 2>/dev/null", out), 0);
  EXPECT_EQ(out, "zeldata " + version + "\n");
  EXPECT_EQ(RunCommand("'" + kZeldata + "' --help 2>/dev/null", out), 0);
  EXPECT_EQ(out.rfind("Usage:\n  zeldata compile", 0), 0u) << out;
  // A wrong command line still gets the usage, on standard error, and 2.
  EXPECT_EQ(RunCommand("'" + kZeldata + "' frobnicate 2>/dev/null", out), 2);
  // With standard error dropped, an empty result shows that none of the usage went to standard
  // output.
  EXPECT_EQ(out, "");
}

struct Page {
  std::string file;
  std::string help_command;
  std::string program;
};

TEST(SysopTools, ManualPagesRenderWithoutWarningsAndDocumentEveryOption) {
  const Page pages[] = {
      {"zelvina.6", "'" ZELVINA_BINARY "' --help", "zelvina"},
      {"zeldata.8", "'" + kZeldata + "' --help", "zeldata"},
  };
  for (const Page& page : pages) {
    SCOPED_TRACE(page.file);
    const std::string path = ZELVINA_SOURCE_DIR "/docs/man/" + page.file;
    std::string warnings, rendered, help;
    // man's and groff's warnings go to standard error; the page to /dev/null.
    ASSERT_EQ(RunCommand("MANWIDTH=80 man --warnings -l '" + path + "' 2>&1 >/dev/null",
                         warnings),
              0);
    // Standard error is joined to the captured output before standard output is sent away; in the
    // other order both would be lost and this check would pass despite warnings.
    EXPECT_EQ(warnings, "");
    // col -b drops backspace overstriking, so a bold option name is found as plain text; the empty
    // MAN_KEEP_FORMATTING overrides a value from the tester's environment.
    ASSERT_EQ(RunCommand("MANWIDTH=80 MAN_KEEP_FORMATTING= man -l '" + path +
                             "' 2>/dev/null | col -b",
                         rendered),
              0);
    // The version in the page's footer is the build's.
    EXPECT_NE(rendered.find(std::string("Zelvina ") + kGameVersion), std::string::npos);
    ASSERT_EQ(RunCommand(page.help_command + " 2>/dev/null", help), 0);
    for (const std::string& name : NamedOptions(help, page.program)) {
      EXPECT_NE(rendered.find(name), std::string::npos) << name << " is not in the page";
    }
  }
}

TEST(SysopTools, InstallPutsTheManualPagesBesideTheGameDirectory) {
  GameDir target;
  std::string out;
  ASSERT_EQ(RunCommand("'" ZELVINA_SOURCE_DIR "/scripts/install.sh' '" ZELVINA_BUILD_DIR "' '" +
                           target.path() + "/game' '" + target.path() + "/man' 2>&1",
                       out),
            0)
      << out;
  EXPECT_TRUE(target.Exists("game/zelvina"));
  EXPECT_TRUE(target.Exists("game/zeldata"));
  for (const char* page : {"man/man6/zelvina.6", "man/man8/zeldata.8"}) {
    SCOPED_TRACE(page);
    std::string shipped;
    ASSERT_EQ(RunCommand(std::string("cat '" ZELVINA_SOURCE_DIR "/docs/man/") +
                             std::filesystem::path(page).filename().string() + "'",
                         shipped),
              0);
    EXPECT_EQ(target.Read(page), shipped);
    // The mask keeps the set-user-ID, set-group-ID and sticky bits too, so the mode must be
    // exactly 0644: a page left at 0600 fails.
    EXPECT_EQ(std::filesystem::status(target.path() + "/" + page).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms(0644));
  }
}

}  // namespace
}  // namespace e2e
