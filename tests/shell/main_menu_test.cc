/*
 * Drives the main menu, the hidden page and the sewers with scripted keys, against a player file
 * holding a single record. Each test logs in first, so the screens have a player to draw, and
 * queues keys in port.input where a screen will wait for them. Visible() gives the text sent, in
 * order, while ConsoleRowText and screen show where it ended up, read after FlushOutput. Comparing
 * port.input_pos with the number of queued keys shows that a menu took those keys and no fewer.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "community/mail.h"
#include "door/local_console.h"
#include "league/league_screens.h"
#include "shell/main_menu.h"
#include "shell/maintenance.h"
#include "shell/new_player.h"
#include "shell/sewers.h"
#include "tests/records/game_dir_fixture.h"

using MainMenuTest = GameDirTest;

namespace {

void LogIn(const std::string& name, char gender = 'M') {
  Player p = GameDirTest::Virus("TESTER", name, 640);
  p.gender = gender;
  p.size = 77;
  p.battles_left = 9;
  GameDirTest::WriteSlots({{1, p}});
  // Written before the player file is opened: a maintenance pass would refill battles_left from 9
  // to 15, and the panel test expects the 9.
  WriteMaintStamp();
  OpenPlayerFile();
}

}  // namespace

TEST_F(MainMenuTest, DeadVirusGetsItsMailThenTheDeadTextAndQuits) {
  LogIn("Goner");
  SendMail("Goner", "Zelvina", "Victory!", "before you go");
  // The section in front of @TELLDEAD must stay unseen, which shows that the text is picked by its
  // heading and not by its place in the file.
  ReplaceFile("zel-scr.1", "@OTHER\r\nnot this\r\n@TELLDEAD\r\n|04You are slime now.\r\n");
  player.dead = 1;
  port.input = "N" " ";
  EXPECT_FALSE(MainMenu()) << "the visit goes on to its farewell";
  std::string screen = Visible();
  size_t mail = screen.find("before you go");
  size_t dead = screen.find("You are slime now.");
  ASSERT_NE(mail, std::string::npos);
  ASSERT_NE(dead, std::string::npos);
  EXPECT_LT(mail, dead);
  EXPECT_EQ(screen.find("not this"), std::string::npos);
  EXPECT_EQ(port.input_pos, 2u);
}

TEST_F(MainMenuTest, KeysLeadToTheirActivities) {
  struct Case {
    std::string keys;
    const char* shows;
    bool quits;
  };
  const Case cases[] = {
      {"q", nullptr, true},
      {"Z\rV ", "Virus Name: Slimy", false},  // keys outside the set are ignored
      {"O\rV ", "Virus Name: Slimy", false},  // the league's key, without a league
      {"*  ", "About The Author(s)....", false},
      {"?x", "HOW TO PLAY", false},
      {"DC", "Continue", false},
      {"L ", "top virii", false},
      {"SR", "Sewers]", false},
  };
  for (const Case& c : cases) {
    LogIn("Slimy");
    ReplaceFile("instruct.doc", "HOW TO PLAY\r\n");
    // Cleared after LogIn, so that a match below can only come from the menu or the activity it
    // started.
    port.output.clear();
    port.input = c.keys;
    port.input_pos = 0;
    SCOPED_TRACE(c.keys);
    // One call handles one activity and returns true to go on. For "Z\rV " it passes over Z and
    // the return within the same call, runs V, and the space ends the pause, so all four keys are
    // used.
    EXPECT_EQ(MainMenu(), !c.quits) << c.keys;
    EXPECT_EQ(port.input_pos, c.keys.size()) << c.keys;
    if (c.shows) { EXPECT_NE(Visible().find(c.shows), std::string::npos) << c.keys; }
  }
}

TEST_F(MainMenuTest, MainScreenPanelAndCursor) {
  LogIn("|12ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  ShowMainScreen(false);  // a board of its own
  FlushOutput();
  int choice = MainMenuChoiceRow();
  EXPECT_EQ(screen.cursor_column, 18);
  EXPECT_EQ(screen.cursor_row, choice);
  // Index 8 is column 9, which puts the blank between the brackets at index 17, column 18: just
  // where the cursor has to wait.
  EXPECT_EQ(ConsoleRowText(choice).substr(8, 11), "Choice: < >");
  EXPECT_EQ(ConsoleRowText(6).substr(4, 17), "\xBA Zelvina Main  \xBA");
  // Each entry on its row, key between the dots, the panel beside it.
  struct Row {
    char key;
    // Literals are split after \xFA when the next letter is a hex digit, as in "attles" or
    // "ewers", since the escape would otherwise swallow that letter.
    const char* entry;
    const char* panel;  // from column 45
  } rows[] = {
      {'?', "\xFA?\xFA Help", ""},
      {'W', "\xFAW\xFArite Mail", "Stats:"},
      {'L', "\xFAL\xFAist Known Virii", "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"},
      {'B', "\xFA" "B\xFA" "attles", "Your Name:"},
      {'A', "\xFA" "A\xFAttack Virii", "ABCDEFGHIJKLMNOPQ "},
      {'V', "\xFAV\xFAiew Stats", "Size:"},
      {'S', "\xFAS\xFA" "ewers", "77 Bytes "},
      {'Q', "\xFAQ\xFAuit Game", "9 "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    int row = MainMenuEntryRow(r.key);
    ASSERT_GT(row, 6);
    std::string text = ConsoleRowText(row);
    EXPECT_EQ(text.find(r.entry), 4u) << text;
    // An empty panel compares no characters, so the '?' row is checked on the menu's side only.
    EXPECT_EQ(text.substr(44, std::strlen(r.panel)), r.panel) << text;
  }
  // The name in its own colour.
  EXPECT_EQ(screen.cells[MainMenuEntryRow('A') - 1][44].attr & 0x0F, 12);
  // The hidden keys take no row; without a league the ranking's row stays
  // empty on the menu's side, the panel going on beside it.
  EXPECT_EQ(MainMenuEntryRow('*'), 0);
  EXPECT_EQ(MainMenuEntryRow('D'), 0);
  std::string league_row = ConsoleRowText(MainMenuEntryRow(kLeagueRankingKey));
  EXPECT_EQ(league_row.substr(0, 44), std::string(44, ' '));
  EXPECT_EQ(league_row.substr(44, 13), "Battles Left:");
}

// The hidden page's heading is written over its first key prompt.
TEST_F(MainMenuTest, HiddenPagePausesWhereItsTextEnds) {
  LogIn("Pager");
  port.input = "  ";
  ShowAboutAuthors();
  FlushOutput();
  EXPECT_EQ(ConsoleRowText(1).substr(0, 29), "You found a hidden command!!!");
  std::string heading = ConsoleRowText(2);
  EXPECT_EQ(heading.substr(0, 23), "About The Author(s)....");
  EXPECT_EQ(heading.find("Press"), std::string::npos);
  // The last pause, after six notes, erased itself where it stood.
  EXPECT_EQ(ConsoleRowText(9), std::string(80, ' '));
  // The heading is on row 2 and the six notes fill rows 3 to 8, which leaves row 9 for the pause.
  EXPECT_EQ(screen.cursor_row, 9);
  EXPECT_EQ(screen.cursor_column, 1);
}

using SewersTest = GameDirTest;

TEST_F(SewersTest, FlirtEntryFollowsTheGender) {
  struct Case {
    char gender;
    const char* entry;
  };
  const Case cases[] = {{'M', "F] Flirt w/ Zelvina"}, {'m', "F] Flirt w/ Zelvina"},
                        {'F', "F] Flirt w/ Velko"}, {'X', "F] Flirt w/ Velko"}};
  // Either case of M gets Zelvina; other values, the unknown X included, get Velko.
  for (const Case& c : cases) {
    LogIn("Sewerrat", c.gender);
    ShowSewersScreen();
    FlushOutput();
    EXPECT_EQ(ConsoleRowText(SewersEntryRow('F')).find(c.entry), 3u) << c.gender;
    EXPECT_EQ(ConsoleRowText(SewersEntryRow('R')).find("R] Return to Surface"), 39u);
    EXPECT_NE(ConsoleRowText(9).find("As you enter the sewer, you can"), std::string::npos);
    // The prompt stands under its heading.
    EXPECT_NE(ConsoleRowText(screen.cursor_row - 1).find("[Sewers]"), std::string::npos);
  }
}

TEST_F(SewersTest, BangRedrawsAndRReturns) {
  LogIn("Sewerrat", 'X');
  port.input = "zF!R";  // z is ignored; F does nothing for an unknown gender
  SewersMenu();
  EXPECT_EQ(port.input_pos, 4u);
  std::string screen = Visible();
  int drawn = 0;
  for (size_t at = screen.find("[Sewers]"); at != std::string::npos; at = screen.find("[Sewers]", at + 1))
    ++drawn;
  // One heading on entry, one after F comes back without doing anything, and one for the redraw; z
  // adds none and R leaves.
  EXPECT_EQ(drawn, 3);
}
