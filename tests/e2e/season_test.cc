// zeldata reset through the real binaries: refused while a node plays;
// then the season's state files kept in a dated folder, byte for byte, and
// the next visit finds an empty game.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "tests/e2e/harness.h"
#include "tests/e2e/harness_visit.h"

namespace e2e {
namespace {

std::string SeasonFolderToday() {
  std::time_t now = std::time(nullptr);
  struct tm parts;
  localtime_r(&now, &parts);
  char name[32];
  std::strftime(name, sizeof name, "season-%Y-%m-%d", &parts);
  return name;
}

TEST(Season, ResetRefusedWhileANodePlaysThenKeepsTheOldSeasonAndEmptiesTheGame) {
  GameDir dir;
  dir.InstallShippedData();
  dir.Write("zelvina.toml", "battles_per_day = 9\n");
  dir.Write("league.dat", "the league's state");
  std::string out;
  Door caller(dir);
  ASSERT_TRUE(EnterAsNewVirus(caller, "Slimey")) << VisibleText(caller.Output());

  EXPECT_EQ(RunZeldata(dir, "reset", out), 1);
  EXPECT_NE(out.find(" is in play: a new season starts when no one plays (zelvina --who)"),
            std::string::npos)
      << out;
  EXPECT_TRUE(dir.Exists("scores.dat"));
  EXPECT_FALSE(dir.Exists(SeasonFolderToday()));
  ASSERT_TRUE(QuitFromMainMenu(caller));

  const char* const state[] = {"scores.dat", "mail.dat", "zelvina.nws", "maint.dat",
                               "league.dat", "bulletins/top.html"};
  std::vector<std::string> before;
  for (const char* name : state) {
    ASSERT_TRUE(dir.Exists(name)) << name;
    before.push_back(dir.Read(name));
  }
  // Run from elsewhere with the game directory named.
  ASSERT_EQ(RunCommand("cd / && '" ZELVINA_BUILD_DIR "/tools/zeldata' reset '" + dir.path() +
                           "' 2>&1",
                       out),
            0)
      << out;
  const std::string folder = SeasonFolderToday();
  EXPECT_EQ(out.rfind("zeldata: new season: the old one is kept in " + folder + "/ (", 0), 0u)
      << out;
  for (size_t i = 0; i < std::size(state); ++i) {
    SCOPED_TRACE(state[i]);
    EXPECT_FALSE(dir.Exists(state[i]));
    EXPECT_EQ(dir.Read(folder + "/" + state[i]), before[i]);
  }
  // What is no season's stays: the game data, the settings, the log.
  for (const char* kept : {"level1.dat", "riddles.dat", "zelvina.toml", "zelvina.log"})
    EXPECT_TRUE(dir.Exists(kept)) << kept;
  EXPECT_NE(dir.Read("zelvina.log").find(" zeldata: new season: the old one is kept in " + folder),
            std::string::npos)
      << dir.Read("zelvina.log");

  // The same caller is new to the new season.
  Door again(dir);
  ASSERT_TRUE(EnterAsNewVirus(again, "Ooze")) << VisibleText(again.Output());
  ASSERT_TRUE(QuitFromMainMenu(again));
  // A second reset the same day keeps its own folder.
  ASSERT_EQ(RunZeldata(dir, "reset", out), 0) << out;
  EXPECT_TRUE(dir.Exists(folder + "-2/scores.dat"));
  EXPECT_EQ(dir.Read(folder + "/scores.dat"), before[0]);
  // Nothing left to keep.
  EXPECT_EQ(RunZeldata(dir, "reset", out), 1);
  EXPECT_EQ(out, "zeldata: nothing to keep: the game is empty already\n");
  EXPECT_EQ(RunZeldata(dir, "reset a b", out), 2);
}

}  // namespace
}  // namespace e2e
