// A visit to a board in a league: the news ends with the other board's
// headlines, the main menu's O ranks both boards' viruses, and mail to
// NAME@BOARD waits in the league's queue for the next export.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "community/mail.h"
#include "community/news.h"
#include "league/league_config.h"
#include "league/league_store.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/harness_vterm.h"
#include "tests/e2e/harness_visit.h"

namespace {

using e2e::Door;
using e2e::GameDir;

// Board A (this one) linked to Board B.
void WriteLeagueToml(GameDir& dir) {
  dir.Write(kLeagueConfigFile,
            "board = \"Board A\"\n"
            "address = \"2:100/1\"\n"
            "outbound = \"out\"\n"
            "inbound = \"in\"\n"
            "[[link]]\n"
            "address = \"2:100/2\"\n");
}

// Board B heard from today: its viruses Bravo and Charlie and one
// headline, as a toss leaves them.
void WriteBoardBHeard(GameDir& dir) {
  LeagueBoard b;
  b.address = {2, 100, 2};
  b.name = "Board B";
  b.last_sequence = 3;
  b.heard_day = TodayNumber();
  LeagueVirus bravo, charlie;
  bravo.name = "|10Bravo";
  bravo.max_size = 5000;
  bravo.level = 3;
  charlie.name = "Charlie";
  charlie.max_size = 7;
  charlie.dead = true;
  b.viruses = {bravo, charlie};
  b.headlines = {"|13Bravo|05 made it to level 3 today!"};
  LeagueState state;
  state.boards.push_back(b);
  dir.Write(kLeagueStateFile, EncodeLeagueState(state));
}

// Board B heard from today with count viruses: the k-th (from 1) named
// prefix and k, of size top - k.
void WriteBoardHeard(GameDir& dir, const std::string& board, int count,
                     const std::string& prefix, int32_t top) {
  LeagueBoard b;
  b.address = {2, 100, 2};
  b.name = board;
  b.last_sequence = 3;
  b.heard_day = TodayNumber();
  for (int k = 1; k <= count; ++k) {
    LeagueVirus v;
    v.name = prefix + std::to_string(k);
    v.max_size = top - k;
    v.level = 1;
    b.viruses.push_back(v);
  }
  LeagueState state;
  state.boards.push_back(b);
  dir.Write(kLeagueStateFile, EncodeLeagueState(state));
}

// Rows 1-24 of a CP437 terminal as CP437 text.
std::vector<std::string> ScreenRows(const e2e::CallerTerminal& terminal) {
  std::vector<std::string> rows;
  for (int row = 1; row <= 24; ++row) {
    std::string text;
    for (int column = 1; column <= 80; ++column) {
      int c = terminal.Cp437At(column, row);
      text.push_back(c > 0 ? static_cast<char>(c) : ' ');
    }
    rows.push_back(text);
  }
  return rows;
}

// The caller's screen now: the door's output so far on a CP437 terminal.
std::vector<std::string> CallerScreen(Door& door) {
  e2e::CallerTerminal terminal(false);
  terminal.Feed(door.Output());
  return ScreenRows(terminal);
}

// The row of the caller's screen holding text, or "".
std::string RowWith(Door& door, const std::string& text) {
  for (const std::string& row : CallerScreen(door))
    if (row.find(text) != std::string::npos) return row;
  return "";
}

TEST(LeagueVisit, NewsRankingAndMailOfABoardInALeague) {
  GameDir dir;
  Player alpha = e2e::KnownPlayer("Tester", "Alpha");
  alpha.max_size = alpha.size = 900;
  e2e::WritePlayers(dir, {{1, alpha}});
  e2e::WriteMaintStamp(dir);
  dir.InstallShippedData();
  dir.Write(kNewsFile, "hidden\r\n|13Alpha|05 crawled out of the pond today|08!\r\n\r\n");
  WriteLeagueToml(dir);
  WriteBoardBHeard(dir);

  Door door(dir);
  ASSERT_TRUE(e2e::PlayUntil(door, "esterday's News: ", {{"[Press Any Key]", " "}}));
  std::string news = e2e::VisibleText(door.Output());
  size_t own = news.find("Alpha crawled out of the pond today!");
  size_t heading = news.find("League news:");
  ASSERT_NE(own, std::string::npos);
  ASSERT_NE(heading, std::string::npos) << news;
  EXPECT_LT(own, heading);
  EXPECT_NE(news.find("[Board B] Bravo made it to level 3 today!", heading), std::string::npos);
  door.Send("C");
  ASSERT_TRUE(e2e::WaitForVisible(door, e2e::kMainMenuPrompt));
  EXPECT_NE(RowWith(door, "ther Boards"), "");

  // The ranking: both boards, biggest first.
  door.Send("O");
  ASSERT_TRUE(e2e::WaitForVisible(door, "[Press Any Key]"));
  EXPECT_NE(RowWith(door, "league virii"), "");
  std::string bravo = RowWith(door, "Bravo A");
  std::string alpha_row = RowWith(door, "Alpha A");
  std::string charlie = RowWith(door, "Charlie D");
  EXPECT_NE(bravo.find("Board B" + std::string(24, ' ') + "5000"), std::string::npos) << bravo;
  EXPECT_NE(alpha_row.find("Board A" + std::string(24, ' ') + "900"), std::string::npos)
      << alpha_row;
  EXPECT_NE(charlie.find("Board B" + std::string(24, ' ') + "7"), std::string::npos) << charlie;
  std::vector<std::string> screen = CallerScreen(door);
  const char* expected[] = {"Bravo", "Alpha", "Charlie"};  // rows 5 to 7
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(screen[4 + i].substr(4, std::string(expected[i]).size()), expected[i]) << screen[4 + i];
  // The caller's place beside the pause under the box.
  EXPECT_EQ(screen[9].substr(0, 15), "[Press Any Key]") << screen[9];
  EXPECT_EQ(screen[9].substr(40, 25), "Your virus ranks 2nd of 3") << screen[9];
  door.Send(" ");
  ASSERT_TRUE(e2e::WaitForVisible(door, e2e::kMainMenuPrompt));

  // Mail to Bravo on Board B goes into the league's queue, not mail.dat.
  door.Send("W");
  ASSERT_TRUE(e2e::WaitForVisible(door, "Send mail to whom? "));
  door.Send("bravo@board b\r");
  ASSERT_TRUE(e2e::WaitForVisible(door, "You have 15 lines."));
  door.Send("Greetings from the pond\r\r");
  ASSERT_TRUE(e2e::WaitForVisible(door, "on board b; it leaves with the next league mail."));
  ASSERT_TRUE(e2e::WaitForVisible(door, "[Press Any Key]"));
  door.Send(" ");
  ASSERT_TRUE(e2e::WaitForVisible(door, e2e::kMainMenuPrompt));
  ASSERT_TRUE(e2e::QuitFromMainMenu(door));

  std::vector<QueuedMail> queue;
  ASSERT_TRUE(DecodeLeagueQueue(dir.Read(kLeagueQueueFile), &queue));
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue[0].link, (FtnAddress{2, 100, 2}));
  EXPECT_EQ(queue[0].mail.to_name, "bravo");
  EXPECT_EQ(queue[0].mail.from_name, "Alpha");
  EXPECT_EQ(queue[0].mail.lines, (std::vector<std::string>{"Greetings from the pond"}));
  EXPECT_EQ(dir.Read(kMailFile).find("Greetings"), std::string::npos);
}

// A league too long for one page: the first page asks the More question,
// and N brings the caller back to the main menu from there.
TEST(LeagueVisit, ALongRankingIsLeftAtItsFirstPage) {
  GameDir dir;
  e2e::WritePlayers(dir, {{1, e2e::KnownPlayer("Tester", "Alpha")}});
  e2e::WriteMaintStamp(dir);
  dir.InstallShippedData();
  dir.Write(kNewsFile, "hidden\r\n\r\n");
  WriteLeagueToml(dir);
  WriteBoardHeard(dir, "Board B", 40, "Beta", 100000);

  Door door(dir);
  ASSERT_TRUE(e2e::PlayUntil(door, "esterday's News: ", {{"[Press Any Key]", " "}}));
  door.Send("C");
  ASSERT_TRUE(e2e::WaitForVisible(door, e2e::kMainMenuPrompt));
  door.Send("O");
  ASSERT_TRUE(e2e::WaitForVisible(door, "-More- (Y)es, (N)o, (C)ontinuous? "));
  EXPECT_NE(RowWith(door, "Beta16 A"), "");
  EXPECT_NE(RowWith(door, "Your virus ranks 41st of 41"), "");
  door.Send("N");
  ASSERT_TRUE(e2e::WaitForVisible(door, e2e::kMainMenuPrompt));
  EXPECT_EQ(e2e::VisibleText(door.Output()).find("Beta17 A"), std::string::npos);
  ASSERT_TRUE(e2e::QuitFromMainMenu(door));
}

// Two boards with names of 30 characters, the longest there are, and
// viruses of 50 with the largest size: on a caller's 80x24 terminal every
// entry shows its board whole and no row of either page scrolls away.
TEST(LeagueVisit, TheLongestBoardNamesShowWholeOnEightyByTwentyFour) {
  const std::string here = "Slime Pits of the Northern Bay", there = "The Thirty Character Board Xyz";
  ASSERT_EQ(here.size(), kMaxBoardNameLength);
  ASSERT_EQ(there.size(), kMaxBoardNameLength);
  GameDir dir;
  e2e::WritePlayers(dir, {{1, e2e::KnownPlayer("Tester", "Alpha")}});
  e2e::WriteMaintStamp(dir);
  dir.InstallShippedData();
  dir.Write(kNewsFile, "hidden\r\n\r\n");
  dir.Write(kLeagueConfigFile, "board = \"" + here + "\"\n"
                               "address = \"2:100/1\"\n"
                               "outbound = \"out\"\n"
                               "inbound = \"in\"\n"
                               "[[link]]\n"
                               "address = \"2:100/2\"\n");
  // Names of 50: 48 W and the number.
  WriteBoardHeard(dir, there, 16, std::string(48, 'W'), 2147483647);

  Door door(dir);
  ASSERT_TRUE(e2e::PlayUntil(door, "esterday's News: ", {{"[Press Any Key]", " "}}));
  door.Send("C");
  ASSERT_TRUE(e2e::WaitForVisible(door, e2e::kMainMenuPrompt));
  size_t before_ranking = door.Output().size();
  door.Send("O");
  ASSERT_TRUE(e2e::WaitForVisible(door, "-More- (Y)es, (N)o, (C)ontinuous? "))
      << e2e::VisibleText(door.Output());
  // The ranking from its clear screen on a terminal of 24 rows.
  auto terminal = [&] {
    auto shown = std::make_unique<e2e::CallerTerminal>(false, 24);
    shown->Feed(door.Output().substr(before_ranking));
    return shown;
  };
  {
    auto first = terminal();
    EXPECT_EQ(first->ScrolledOffSinceClear(), 0);
    std::vector<std::string> rows = ScreenRows(*first);
    for (int k = 1; k <= 16; ++k) {
      std::string entry = rows[3 + k];
      EXPECT_EQ(entry.substr(4, 27), std::string(25, 'W') + " A") << entry;
      EXPECT_EQ(entry.substr(31, 32), " " + there + " ") << entry;
      EXPECT_EQ(entry.substr(63, 10), std::to_string(2147483647 - k)) << entry;
    }
    EXPECT_EQ(rows[21][78], '\xD9');
    EXPECT_EQ(rows[22].substr(40, 27), "Your virus ranks 17th of 17");
  }
  door.Send("Y");
  ASSERT_TRUE(e2e::WaitForVisible(door, "[Press Any Key]"));
  {
    auto second = terminal();
    EXPECT_EQ(second->ScrolledOffSinceClear(), 0);
    std::vector<std::string> rows = ScreenRows(*second);
    EXPECT_EQ(rows[4].substr(4, 7), "Alpha A") << rows[4];
    EXPECT_EQ(rows[4].substr(39, 32), " " + here + " ") << rows[4];
    EXPECT_EQ(rows[7].substr(0, 15), "[Press Any Key]");
  }
  door.Send(" ");
  ASSERT_TRUE(e2e::WaitForVisible(door, e2e::kMainMenuPrompt));
  ASSERT_TRUE(e2e::QuitFromMainMenu(door));
}

// The same visit without league.toml: no menu line, O does nothing, the
// news has no league part, and NAME@BOARD is a name nobody bears.
TEST(LeagueVisit, WithoutLeagueTomlTheBoardPlaysAlone) {
  GameDir dir;
  e2e::WritePlayers(dir, {{1, e2e::KnownPlayer("Tester", "Alpha")}});
  e2e::WriteMaintStamp(dir);
  dir.InstallShippedData();
  WriteBoardBHeard(dir);  // the state of a league left: no league.toml

  Door door(dir);
  ASSERT_TRUE(e2e::PlayUntil(door, "esterday's News: ", {{"[Press Any Key]", " "}}));
  EXPECT_EQ(e2e::VisibleText(door.Output()).find("League news"), std::string::npos);
  door.Send("C");
  ASSERT_TRUE(e2e::WaitForVisible(door, e2e::kMainMenuPrompt));
  EXPECT_EQ(RowWith(door, "ther Boards"), "");
  door.Send("OW");  // O is ignored; W writes mail
  ASSERT_TRUE(e2e::WaitForVisible(door, "Send mail to whom? "));
  EXPECT_EQ(e2e::VisibleText(door.Output()).find("league virii"), std::string::npos);
  door.Send("bravo@board b\r");
  ASSERT_TRUE(e2e::WaitForVisible(door, "User not found!"));
  door.Send(" ");
  ASSERT_TRUE(e2e::WaitForVisible(door, e2e::kMainMenuPrompt));
  ASSERT_TRUE(e2e::QuitFromMainMenu(door));
  EXPECT_FALSE(dir.Exists(kLeagueQueueFile));
}

}  // namespace
