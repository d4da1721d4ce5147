// zelvina.toml through the real binaries: a visit plays with the set
// limits, a bad file is logged and the game's own values are played, and
// `zeldata settings` prints what is in force.
#include <gtest/gtest.h>

#include <regex>

#include "tests/e2e/harness.h"
#include "tests/e2e/harness_visit.h"

namespace e2e {
namespace {

// The number under "Battles Left:" of the last main menu shown.
std::string BattlesLeftShown(const Door& door) {
  std::string text = VisibleText(door.Output());
  std::smatch match;
  std::regex battles("uit Game +([0-9]+)");
  std::string last;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), battles);
       it != std::sregex_iterator(); ++it) {
    last = (*it)[1];
  }
  return last;
}

TEST(Settings, AVisitPlaysWithTheSetBattlesAndInactivity) {
  GameDir dir;
  dir.InstallShippedData();
  dir.Write("zelvina.toml", "battles_per_day = 4\ninactivity_minutes = 1\n");
  DoorOptions options;
  options.faketime = "@2026-12-22 10:00:00";
  Door door(dir, options);
  ASSERT_TRUE(EnterAsNewVirus(door, "Slimey")) << VisibleText(door.Output());
  EXPECT_EQ(BattlesLeftShown(door), "4");
  door.SetClock("@2026-12-22 10:01:10");
  ASSERT_TRUE(WaitForVisible(door, "Inactivity timeout.", 10000)) << VisibleText(door.Pending());
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_EQ(dir.Read("zelvina.log").find("zelvina.toml"), std::string::npos);
}

TEST(Settings, ABadFileIsLoggedAndTheGamesOwnValuesArePlayed) {
  GameDir dir;
  dir.InstallShippedData();
  dir.Write("zelvina.toml", "battles_per_day = 4\nbattles = 9\n");
  Door door(dir);
  ASSERT_TRUE(EnterAsNewVirus(door, "Slimey")) << VisibleText(door.Output());
  EXPECT_EQ(BattlesLeftShown(door), "15");
  ASSERT_TRUE(QuitFromMainMenu(door));
  EXPECT_NE(dir.Read("zelvina.log")
                .find(": zelvina.toml: line 2 column 1: unknown key \"battles\" (the game's own "
                      "settings are used)\n"),
            std::string::npos)
      << dir.Read("zelvina.log");
}

TEST(Settings, ZeldataPrintsTheSettingsInForce) {
  GameDir dir;
  std::string out;
  struct Case {
    const char* file;  // nullptr: none
    int exit_code;
    const char* says;
  } cases[] = {
      {nullptr, 0,
       "battles_per_day = 15        # the game's own\n"
       "idle_virus_days = 15        # the game's own rule: 15 days within a month, or from the "
       "14th\n"
       "inactivity_minutes = 3      # the game's own\n"
       "time_warning_minutes = 5    # the game's own\n"},
      {"inactivity_minutes = 10\n", 0,
       "battles_per_day = 15        # the game's own\n"
       "idle_virus_days = 15        # the game's own rule: 15 days within a month, or from the "
       "14th\n"
       "inactivity_minutes = 10     # set in zelvina.toml\n"
       "time_warning_minutes = 5    # the game's own\n"},
      {"inactivity_minutes = 0\n", 1,
       "zeldata: zelvina.toml: line 1 column 22: \"inactivity_minutes\" must be a whole number "
       "from 1 to 60, not 0 (the game plays with its own settings)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "no file");
    if (c.file) dir.Write("zelvina.toml", c.file);
    // Run from elsewhere with the game directory named.
    EXPECT_EQ(RunCommand("cd / && '" ZELVINA_BUILD_DIR "/tools/zeldata' settings '" +
                             dir.path() + "' 2>&1 >/dev/null",
                         out),
              c.exit_code);
    if (c.exit_code == 0) {
      EXPECT_EQ(out, "");
      EXPECT_EQ(RunZeldata(dir, "settings", out), 0);
    }
    EXPECT_EQ(out.substr(0, std::string(c.says).size()), c.says);
  }
  EXPECT_EQ(RunZeldata(dir, "settings /no/such/dir", out), 1);
  EXPECT_EQ(RunZeldata(dir, "settings a b", out), 2);
}

}  // namespace
}  // namespace e2e
