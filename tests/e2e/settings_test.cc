// zelvina.toml through the real binaries: a visit plays with the set
// limits, a bad file is logged and the game's own values are played, and
// `zeldata settings` prints what is in force.
#include <gtest/gtest.h>

#include <filesystem>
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
       "time_warning_minutes = 5    # the game's own\n"
       "# board_name unset: the bulletins name no board\n"},
      {"inactivity_minutes = 10\nboard_name = \"Pond of the Long Name, Ltd.\"\n", 0,
       "battles_per_day = 15        # the game's own\n"
       "idle_virus_days = 15        # the game's own rule: 15 days within a month, or from the "
       "14th\n"
       "inactivity_minutes = 10     # set in zelvina.toml\n"
       "time_warning_minutes = 5    # the game's own\n"
       "board_name = \"Pond of the Long Name, Ltd.\" # set in zelvina.toml\n"},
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

TEST(Settings, ZeldatasBulletinsNameTheBoardOfTheGameChanged) {
  GameDir dir;
  dir.InstallShippedData();
  WritePlayers(dir, {{1, KnownPlayer("Jay", "Blue Jay")}});
  // zeldata rewrites the bulletins where the game keeps them.
  std::filesystem::create_directory(dir.File("bulletins"));
  struct Case {
    const char* file;  // nullptr: none
    std::string heading;
  } cases[] = {
      {"board_name = \"The Pond\"\n", "The Pond \xFA Zelvina \xFA "},
      {nullptr, "Zelvina \xFA "},
      // A bad file: the game's own values, so no board, as a visit does.
      {"board_name = \"|14Pond\"\n", "Zelvina \xFA "},
  };
  const char* names[] = {"Green Jay", "Blue Jay", "Green Jay"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.file ? c.file : "no file");
    if (c.file) dir.Write("zelvina.toml", c.file);
    else std::filesystem::remove(dir.File("zelvina.toml"));
    std::string out;
    // Run from elsewhere with the player file named.
    ASSERT_EQ(RunCommand("cd / && '" ZELVINA_BUILD_DIR "/tools/zeldata' rename '" +
                             std::string(i == 1 ? "Green Jay" : "Blue Jay") + "' '" + names[i] +
                             "' '" + dir.path() + "/scores.dat'",
                         out),
              0);
    std::string top = dir.Read("bulletins/top.txt");
    // The heading is the page's first line: the board (or none), the
    // game and the day.
    EXPECT_TRUE(std::regex_match(top.substr(0, top.find('\r')),
                                 std::regex(c.heading + "[0-9]{4}-[0-9]{2}-[0-9]{2}")))
        << top;
  }
}

}  // namespace
}  // namespace e2e
