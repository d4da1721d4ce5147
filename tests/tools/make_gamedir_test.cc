// scripts/make-gamedir.sh, run on a small stand-in build directory.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/tools/tools_fixture.h"

namespace {

// Each test gets a fresh build directory, filled by SetUp, and an empty parent for the game
// directory. The script is run as a real shell command and judged by its status and the files it
// leaves.
class MakeGameDir : public testing::Test {
 protected:
  void SetUp() override {
    build.Write("zelvina", "#!/bin/sh\n");
    std::filesystem::create_directories(build.File("gamedata"));
    build.Write("gamedata/level1.dat", "shipped level");
    build.Write("gamedata/laugh.dat", "1\r\nshipped joke\r\n");
  }
  // Returns the raw status of std::system, so compare it only with 0. The empty
  // ZELVINA_REFRESH_DATA overrides a value from the caller's environment, which could otherwise
  // change what a plain run does. The target, game/dir, does not exist before the first run.
  int Run(const std::string& options = "") {
    std::string command = "ZELVINA_REFRESH_DATA= " + tools_test::SourceDir() +
                          "/scripts/make-gamedir.sh " + options + " " + build.path() + " " +
                          game.path() + "/dir >/dev/null 2>&1";
    return std::system(command.c_str());
  }
  TempGameDir build, game;
};

TEST_F(MakeGameDir, LaysOutTheBinaryAndTheData) {
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(game.Read("dir/zelvina"), "#!/bin/sh\n");
  EXPECT_TRUE(std::filesystem::status(game.File("dir/zelvina")).permissions() >=
              std::filesystem::perms::owner_exec);
  EXPECT_EQ(game.Read("dir/level1.dat"), "shipped level");
  EXPECT_EQ(game.Read("dir/laugh.dat"), "1\r\nshipped joke\r\n");
}

TEST_F(MakeGameDir, NeverTouchesPlayerFilesAndKeepsEditedDataUnlessAsked) {
  ASSERT_EQ(Run(), 0);
  const char* community[] = {"scores.dat", "mail.dat", "slime.dat", "zelvina.nws", "zelvina.old", "maint.dat"};
  for (const char* name : community) game.Write(std::string("dir/") + name, "the board's own");
  // An edit to a shipped file, unlike the community files above: a plain run keeps it, and
  // --refresh-data replaces it but saves it as .bak.
  game.Write("dir/laugh.dat", "1\r\nthe sysop's joke\r\n");
  build.Write("gamedata/scores.dat", "must not land");  // even if a build had one

  ASSERT_EQ(Run(), 0);
  for (const char* name : community) EXPECT_EQ(game.Read(std::string("dir/") + name), "the board's own") << name;
  EXPECT_EQ(game.Read("dir/laugh.dat"), "1\r\nthe sysop's joke\r\n");

  ASSERT_EQ(Run("--refresh-data"), 0);
  EXPECT_EQ(game.Read("dir/laugh.dat"), "1\r\nshipped joke\r\n");
  EXPECT_EQ(game.Read("dir/laugh.dat.bak"), "1\r\nthe sysop's joke\r\n");
  for (const char* name : community) EXPECT_EQ(game.Read(std::string("dir/") + name), "the board's own") << name;
}

// `make install` lays out stripped programs; a plain layout copies them as
// built. This test's own program stands in for a built one with symbols.
TEST_F(MakeGameDir, StripInstallsProgramsWithoutTheirSymbols) {
  // SetUp has already written a zelvina, so without overwrite_existing the copy would fail.
  std::filesystem::copy_file("/proc/self/exe", build.File("zelvina"),
                             std::filesystem::copy_options::overwrite_existing);
  std::string built = build.Read("zelvina");
  // Section names, put together here so that this file's own text does
  // not carry them into the program.
  const std::string symbols = std::string(".sym") + "tab", debug = std::string(".debug") + "_info";
  // An ELF file stores its section names as text, so a search of the bytes shows whether a section
  // is there. Without this check the later absence would prove nothing if the test program had
  // been linked without symbols.
  ASSERT_NE(built.find(symbols), std::string::npos);
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(game.Read("dir/zelvina"), built);
  // The second run goes to the same directory, so it also shows that an installed program is
  // replaced without --refresh-data.
  ASSERT_EQ(Run("--strip"), 0);
  std::string installed = game.Read("dir/zelvina");
  // The literal is split because a hex escape takes every hex digit after it, and the E of ELF is
  // one.
  EXPECT_EQ(installed.substr(0, 4), "\x7f" "ELF");
  EXPECT_EQ(installed.find(symbols), std::string::npos);
  EXPECT_EQ(installed.find(debug), std::string::npos);
  EXPECT_LT(installed.size(), built.size());
  EXPECT_TRUE(std::filesystem::status(game.File("dir/zelvina")).permissions() >=
              std::filesystem::perms::owner_exec);
}

TEST_F(MakeGameDir, RefusesABuildWithoutTheGame) {
  std::filesystem::remove(build.File("zelvina"));
  EXPECT_NE(Run(), 0);
  // The game data is still in the build, so this shows that the script gives up before it creates
  // anything at the target.
  EXPECT_FALSE(std::filesystem::exists(game.File("dir")));
}

}  // namespace
