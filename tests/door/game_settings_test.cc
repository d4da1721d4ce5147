// zelvina.toml: every key at its bounds, and each kind of bad file refused
// whole with its place, the game's own values kept.
#include <gtest/gtest.h>

#include "door/game_settings.h"
#include "platform/files.h"
#include "tests/temp_game_dir.h"

namespace {

// Each case is a whole file parsed into fresh settings. A key left out keeps the game's own value,
// 15, 15, 3 and 5 in the order of the parameters of `with`, and an accepted key also turns on its
// bit in set_in_file: 2 for idle_virus_days, 8 for time_warning_minutes, 16 for board_name, and 15
// in all when the four numbers are given. The file of upper bounds ends its lines in CR LF, so
// both kinds of line end must be read.
TEST(GameSettings, EveryKeyAtItsBoundsAndNoFileMeansTheGamesOwn) {
  struct Case {
    std::string file;
    GameSettings expected;
  };
  GameSettings own;
  // board_name is not filled in here, since the loop below takes the expected name from the file's
  // text.
  auto with = [](int battles, int idle, int inactivity, int warning, unsigned set) {
    GameSettings s;
    s.battles_per_day = battles;
    s.idle_virus_days = idle;
    s.inactivity_minutes = inactivity;
    s.time_warning_minutes = warning;
    s.set_in_file = set;
    return s;
  };
  // A value equal to the game's own still counts as set: idle_virus_days = 15 gives the same
  // number as an empty file, but with bit 2 on, and IdleDaysSet tells the two apart.
  const Case cases[] = {
      {"", own},
      {"# only a comment\n\n", own},
      {"battles_per_day = 1\nidle_virus_days = 0\ninactivity_minutes = 1\n"
       "time_warning_minutes = 0\n",
       with(1, 0, 1, 0, 15)},
      {"battles_per_day = 99\r\nidle_virus_days = 365\r\ninactivity_minutes = 60\r\n"
       "time_warning_minutes = 30\r\n",
       with(99, 365, 60, 30, 15)},
      {"idle_virus_days = 15  # as the game's own, but in calendar days\n",
       with(15, 15, 3, 5, 2)},
      {"time_warning_minutes = 10\n", with(15, 15, 3, 10, 8)},
      {"board_name = \"X\"\n", with(15, 15, 3, 5, 16)},
      {"board_name = '" + std::string(30, 'B') + "'\n", with(15, 15, 3, 5, 16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    GameSettings read;
    std::string error;
    // A refusal ends the test here with the parser's message, as the fields below would mean
    // nothing.
    ASSERT_TRUE(ParseGameSettings(c.file, &read, &error)) << error;
    EXPECT_EQ(read.battles_per_day, c.expected.battles_per_day);
    EXPECT_EQ(read.idle_virus_days, c.expected.idle_virus_days);
    EXPECT_EQ(read.inactivity_minutes, c.expected.inactivity_minutes);
    EXPECT_EQ(read.time_warning_minutes, c.expected.time_warning_minutes);
    EXPECT_EQ(read.set_in_file, c.expected.set_in_file);
    EXPECT_EQ(read.IdleDaysSet(), (c.expected.set_in_file & 2) != 0);
    if (c.expected.set_in_file & 16) {
      // The text up to and including the opening quote is 14 characters, and the closing quote and
      // line feed bring the surroundings to 16. For "X" the file is 17 long, so 17 - 16 = 1
      // character is taken from offset 14.
      EXPECT_EQ(read.board_name, c.file.substr(14, c.file.size() - 16));
    } else {
      // Empty stands for unset and cannot be mistaken for a name from the file, as an empty
      // board_name is refused.
      EXPECT_EQ(read.board_name, "");
    }
  }
}

// Lines and columns count from 1. A bad value is reported where the value starts: "battles_per_day
// = " is 18 characters, so column 19. An unknown key is reported at the key itself, column 3 after
// two spaces of indent.
TEST(GameSettings, BadFilesAreRefusedWithTheirPlaceAndChangeNothing) {
  struct Case {
    std::string file;
    std::string error;
  };
  // In the bracket case the first [ is at column 5, so the complaint at column 37 falls on the
  // 33rd. The NUL case passes its length, 21, because a string made from the bare literal would
  // end at the NUL.
  const Case cases[] = {
      {"battles_per_day = 0\n", "line 1 column 19: \"battles_per_day\" must be a whole number "
                                "from 1 to 99, not 0"},
      {"battles_per_day = 100\n", "line 1 column 19: \"battles_per_day\" must be a whole number "
                                  "from 1 to 99, not 100"},
      {"\nidle_virus_days = -1\n", "line 2 column 19: \"idle_virus_days\" must be a whole number "
                                   "from 0 to 365, not -1"},
      {"idle_virus_days = 366\n", "line 1 column 19: \"idle_virus_days\" must be a whole number "
                                  "from 0 to 365, not 366"},
      {"inactivity_minutes = 0\n", "line 1 column 22: \"inactivity_minutes\" must be a whole "
                                   "number from 1 to 60, not 0"},
      {"inactivity_minutes = 61\n", "line 1 column 22: \"inactivity_minutes\" must be a whole "
                                    "number from 1 to 60, not 61"},
      {"time_warning_minutes = 31\n", "line 1 column 24: \"time_warning_minutes\" must be a "
                                      "whole number from 0 to 30, not 31"},
      {"battles_per_day = \"15\"\n", "line 1 column 19: \"battles_per_day\" must be a whole "
                                     "number from 1 to 99"},
      {"battles_per_day = 1.5\n", "line 1 column 19: \"battles_per_day\" must be a whole number "
                                  "from 1 to 99"},
      {"battles_per_day = 5\n  batles_per_day = 5\n", "line 2 column 3: unknown key \"batles_per_day\""},
      {"[game]\nbattles_per_day = 5\n", "line 1 column 2: unknown key \"game\""},
      {"battles_per_day = 5\nbattles_per_day = 6\n",
       "line 2 column 19: TOML syntax: value (\"battles_per_day\") already exists."},
      {"battles_per_day = = 5\n", "line 1 column 19: TOML syntax: bad format: unknown value appeared"},
      {"# caf\xe9\n", "line 1 column 6: "},  // Latin-1, not UTF-8
      {"a = " + std::string(40, '[') + "\n", "line 1 column 37: "},
      {std::string("battles_per_day = 5\0\n", 21), "holds a NUL byte"},
      {"\na.b.c.d.e.f.g.h.i = 5\n", "line 2 column 1: a dotted key of more than 8 parts"},
      {"board_name = \"\"\n", "line 1 column 14: \"board_name\" must be 1 to 30 printable"},
      {"board_name = '" + std::string(31, 'B') + "'\n", "line 1 column 14: \"board_name\" must"},
      {"board_name = \" Pond\"\n", "line 1 column 14: \"board_name\" must"},
      {"board_name = \"|14Pond\"\n", "line 1 column 14: \"board_name\" must"},
      {"board_name = \"Caf\u00e9\"\n", "line 1 column 14: \"board_name\" must"},
      {"board_name = \"a\\\"b\"\n", "line 1 column 14: \"board_name\" must"},
      {"board_name = 5\n", "line 1 column 14: \"board_name\" must"},
      {std::string(kMaxGameSettingsBytes + 1, '#'), "larger than 16384 bytes"},
  };
  for (const Case& c : cases) {
    // Cut short because the last file is 16385 characters long and would flood the trace.
    SCOPED_TRACE(c.file.substr(0, 60));
    GameSettings read;
    // 42 is neither the game's own 15 nor a value in any case, so a reset would show as well as a
    // half-applied file, such as the one with a good first line and an unknown key on its second.
    read.battles_per_day = 42;  // untouched by a refusal
    std::string error;
    EXPECT_FALSE(ParseGameSettings(c.file, &read, &error));
    // Just the start is compared, so a case can give the place alone and leave the rest of the
    // wording open.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
    EXPECT_EQ(read.battles_per_day, 42);
    EXPECT_EQ(read.set_in_file, 0u);
  }
}

// The return value and found are read together: false and false is no file, true and true a file
// taken over, false and true a file refused, with the reason in error.
TEST(GameSettings, LoadReadsTheGameDirectorysFileBoundedAndTellsAMissingOne) {
  TempGameDir dir(TempGameDir::kEnter, "settings");
  GameSettings read;
  // Starts as true so that the missing file has to turn it off.
  bool found = true;
  std::string error;
  EXPECT_FALSE(LoadGameSettings(&read, &found, &error));
  EXPECT_FALSE(found);
  ReplaceFile(kGameSettingsFile, "battles_per_day = 7\n");
  EXPECT_TRUE(LoadGameSettings(&read, &found, &error)) << error;
  EXPECT_TRUE(found);
  EXPECT_EQ(read.battles_per_day, 7);
  // A huge file is read no further than its bound and refused.
  ReplaceFile(kGameSettingsFile, std::string(1 << 20, '#'));
  EXPECT_FALSE(LoadGameSettings(&read, &found, &error));
  EXPECT_TRUE(found);
  EXPECT_EQ(error, "larger than 16384 bytes");
}

TEST(GameSettings, TextMarksWhatTheFileSet) {
  GameSettings settings;
  EXPECT_EQ(GameSettingsText(settings),
            "battles_per_day = 15        # the game's own\n"
            "idle_virus_days = 15        # the game's own rule: 15 days within a month, or from "
            "the 14th\n"
            "inactivity_minutes = 3      # the game's own\n"
            "time_warning_minutes = 5    # the game's own\n"
            "# board_name unset: the bulletins name no board\n");
  // This turns on bits 2, 8 and 16; the two keys left out must keep their note. A null error
  // pointer is accepted here.
  ASSERT_TRUE(ParseGameSettings(
      "idle_virus_days = 0\ntime_warning_minutes = 30\nboard_name = \"The Pond\"\n", &settings,
      nullptr));
  // The padding follows the value's width to keep each # in column 29: "time_warning_minutes = 5"
  // is 24 characters and 4 spaces, with 30 it is 25 and 3.
  EXPECT_EQ(GameSettingsText(settings),
            "battles_per_day = 15        # the game's own\n"
            "idle_virus_days = 0         # set in zelvina.toml\n"
            "inactivity_minutes = 3      # the game's own\n"
            "time_warning_minutes = 30   # set in zelvina.toml\n"
            "board_name = \"The Pond\"     # set in zelvina.toml\n");
}

}  // namespace
