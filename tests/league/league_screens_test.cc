#include "league/league_screens.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "community/mail.h"
#include "community/news.h"
#include "door/local_console.h"
#include "league/league_store.h"
#include "records/names.h"
#include "shell/maintenance.h"
#include "shell/main_menu.h"
#include "shell/new_player.h"
#include "tests/records/game_dir_fixture.h"

class LeagueScreens : public GameDirTest {
 protected:
  // A fresh run: what earlier runs sent is forgotten, the keys are typed.
  void TypeAfresh(const std::string& keys) {
    FlushOutput();
    port.output.clear();
    port.input = keys;
    port.input_pos = 0;
  }
};

namespace {

LeagueVirus Listed(const std::string& name, const std::string& board, int32_t max_size,
                  bool dead = false) {
  LeagueVirus virus;
  virus.name = name;
  virus.board = board;
  virus.max_size = max_size;
  virus.level = 1;
  virus.dead = dead;
  return virus;
}

// An entry as the caller sees it: the name and its mark, so many dots of
// the leader, the board in its 30 columns, the size.
std::string Shown(const std::string& lead, int dots, const std::string& board,
                  const std::string& size) {
  return lead + std::string(dots, '.') + " " + board + std::string(30 - board.size(), ' ') + " " +
         size + " ";
}

const std::string kFifty = "Abcdefghijklmnopqrstuvwxyz" + std::string(24, 'q');
const std::string kThirtyBoard = "Slime Pits of the Northern Bay";

TEST(LeagueEntry, SeventyVisibleCharactersWithNameMarkWholeBoardAndSize) {
  struct Case {
    LeagueVirus virus;
    std::string shown;
  };
  const Case cases[] = {
      {Listed("Bravo", "Board B", 640), Shown("Bravo A", 27, "Board B", "640")},
      {Listed("Goner", "Slime", 7, true), Shown("Goner D", 29, "Slime", "7")},
      // The longest board name shows whole beside a name of 26.
      {Listed("Abcdefghijklmnopqrstuvwxyz", kThirtyBoard, 123456),
       Shown("Abcdefghijklmnopqrstuvwxyz A", 3, kThirtyBoard, "123456")},
      // A name of 50 is cut before its mark, the board and size stay whole.
      {Listed(kFifty, kThirtyBoard, 2147483647),
       Shown(kFifty.substr(0, 25) + " A", 0, kThirtyBoard, "2147483647")},
      // Colour codes take no room; the board's own codes are dropped.
      {Listed("|12Red|07Name", "|14Gold", 99), Shown("RedName A", 26, "Gold", "99")},
  };
  for (const Case& c : cases) {
    std::string entry = LeagueEntryText(c.virus);
    EXPECT_EQ(StripCodes(entry), c.shown) << c.virus.name;
    EXPECT_EQ(ShownLineWidths(entry), std::vector<int>{70}) << c.virus.name;
  }
  // A bar that starts no code shows as itself and takes its column.
  std::string barred = LeagueEntryText(Listed("Bar|" + kFifty, "B", 5));
  EXPECT_EQ(ShownLineWidths(barred), std::vector<int>{70});
  EXPECT_NE(barred.find(" |02A"), std::string::npos) << "the mark stays after a cut name";
  std::string coloured = LeagueEntryText(Listed("|12|16Red", "|14Gold", 99));
  EXPECT_EQ(coloured.substr(0, 12), "|00|12|16Red");
  EXPECT_EQ(coloured.substr(12, 4), "|23 ") << "the row's grey comes back after the name";
  EXPECT_EQ(coloured.find("|14"), std::string::npos);
}

std::string Row(int row) { return ConsoleRowText(row); }

int Occurrences(const std::string& text, const std::string& part) {
  int found = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
  return found;
}

std::vector<LeagueVirus> Ranked(int count) {
  std::vector<LeagueVirus> ranking;
  for (int k = 1; k <= count; ++k)
    ranking.push_back(Listed("V" + std::to_string(k), k % 2 ? "Board A" : "Board B", 100000 - k));
  return ranking;
}

TEST_F(LeagueScreens, RankingUsesOneWideBoxOfSixteenAPageAsNeeded) {
  struct Case {
    int count;
    int pauses;          // one per page
    int last_row;        // screen row of the last entry shown, 0 for none
  };
  const Case cases[] = {
      {0, 1, 0},
      {1, 1, 5},
      {16, 1, 20},
      {17, 2, 5},
      {130, 9, 6},  // past the top list's three pages
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    // Enter answers the More question and ends the last page's pause.
    TypeAfresh(std::string(c.pauses + 3, '\r'));
    ShowLeagueRankingOf(Ranked(c.count));
    EXPECT_EQ(static_cast<int>(port.input_pos), c.pauses);
    // Every page but the last asks whether to go on; the last one pauses.
    std::string shown = Visible();
    EXPECT_EQ(Occurrences(shown, "-More- (Y)es, (N)o, (C)ontinuous? "), c.pauses - 1);
    EXPECT_EQ(Occurrences(shown, "[Press Any Key]"), 1);
    // One box from column 1 to 79, its title centred.
    EXPECT_EQ(Row(1)[0], '\xDA');
    EXPECT_EQ(Row(1).substr(78, 2), "\xBF ");
    EXPECT_EQ(Row(2).substr(7, 65), std::string(26, ' ') + "league virii" + std::string(27, ' '));
    if (c.last_row) {
      std::string entry = Row(c.last_row);
      EXPECT_EQ(entry.substr(0, 4), "\xB3 \xDB ");
      std::string name = "V" + std::to_string(c.count) + " A";
      EXPECT_EQ(entry.substr(4, name.size()), name);
      EXPECT_EQ(entry.substr(36, 9), c.count % 2 ? " Board A " : " Board B ") << entry;
      EXPECT_EQ(entry.substr(74, 5), "  \xDB \xB3") << entry;
    }
    // The bottom under the last row, the pause under it.
    int bottom_row = c.last_row ? c.last_row + 1 : 5;
    EXPECT_EQ(Row(bottom_row).substr(0, 3), "\xB3 \xDC");
    EXPECT_EQ(Row(bottom_row + 1)[0], '\xC0');
    EXPECT_EQ(Row(bottom_row + 1)[78], '\xD9');
  }
  // The whole ranking was shown: its last entry on the last page.
  EXPECT_NE(Visible().find("V130 A"), std::string::npos);
}

// 130 viruses, five pages: the answer at the first page's More question
// decides whether the caller sees more than that page.
TEST_F(LeagueScreens, TheMoreQuestionLetsTheCallerLeaveALongRanking) {
  struct Case {
    std::string keys;
    int keys_read;
    bool second_page;  // V17, the first entry of page 2, was shown
    bool last_page;    // V130 was shown
  };
  const Case cases[] = {
      {"N", 1, false, false},
      {"n", 1, false, false},
      // Y and Enter go on to the next page, which asks again.
      {"YN", 2, true, false},
      {"y\rN", 3, true, false},
      {"\rN", 2, true, false},
      // Continuous: the rest without asking, the last page still pauses.
      {"C ", 2, true, true},
      // A key that answers nothing is passed over; the question waits.
      {"x\x1b[AN", 5, false, false},
      // Space goes on as Enter does.
      {" N", 2, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TypeAfresh(c.keys + "\r\r\r\r\r");
    ShowLeagueRankingOf(Ranked(130));
    EXPECT_EQ(static_cast<int>(port.input_pos), c.keys_read);
    std::string shown = Visible();
    EXPECT_NE(shown.find("V1 A"), std::string::npos);
    EXPECT_NE(shown.find("V16 A"), std::string::npos);
    EXPECT_EQ(shown.find("V17 A") != std::string::npos, c.second_page);
    EXPECT_EQ(shown.find("V130 A") != std::string::npos, c.last_page);
    EXPECT_EQ(shown.find("[Press Any Key]") != std::string::npos, c.last_page);
  }
}

TEST(LeaguePlace, OrdinalOfTheCallersVirusAmongAllAndNothingWhenUnranked) {
  struct Case {
    int place, count;
    std::string shown;
  };
  const Case cases[] = {
      {1, 1, "Your virus ranks 1st of 1"},
      {2, 5, "Your virus ranks 2nd of 5"},
      {3, 5, "Your virus ranks 3rd of 5"},
      {4, 999, "Your virus ranks 4th of 999"},
      {11, 1000, "Your virus ranks 11th of 1,000"},
      {12, 1000, "Your virus ranks 12th of 1,000"},
      {13, 1000, "Your virus ranks 13th of 1,000"},
      {21, 1000, "Your virus ranks 21st of 1,000"},
      {102, 1000, "Your virus ranks 102nd of 1,000"},
      {111, 1000, "Your virus ranks 111th of 1,000"},
      {1001, 5014, "Your virus ranks 1,001st of 5,014"},
      {312013, 999999, "Your virus ranks 312,013th of 999,999"},
      {999999, 999999, "Your virus ranks 999,999th of 999,999"},
  };
  for (const Case& c : cases) {
    std::string text = LeaguePlaceLine(c.place, c.count);
    EXPECT_EQ(StripCodes(text), c.shown);
    // It stands beside the pause from column 41.
    EXPECT_LE(ShownLineWidths(text).front(), 39) << c.shown;
  }
  std::vector<LeagueVirus> league = Ranked(5014);
  EXPECT_EQ(StripCodes(LeaguePlaceText(league, "V312", "Board B")),
            "Your virus ranks 312th of 5,014");
  EXPECT_EQ(StripCodes(LeaguePlaceText(league, "V5013", "Board A")),
            "Your virus ranks 5,013th of 5,014");
  // The same name on another board is not the caller's virus.
  EXPECT_EQ(LeaguePlaceText(league, "V312", "Board A"), "");
  EXPECT_EQ(LeaguePlaceText(league, "Nobody", "Board B"), "");
  EXPECT_EQ(LeaguePlaceText({}, "V1", "Board A"), "");
}

// The place stands beside the first page's pause, whichever pause it is,
// and on no later page.
TEST_F(LeagueScreens, ThePlaceStandsBesideTheFirstPagesPause) {
  struct Case {
    int count;
    int pause_row;  // under the box, row 23 under a full one
  };
  const Case cases[] = {{0, 7}, {3, 10}, {15, 22}, {16, 23}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    TypeAfresh(" ");
    ShowLeagueRankingOf(Ranked(c.count), "|05Your virus ranks |152nd|05 of |153");
    // The pause erased itself (and only itself) where it stood.
    std::string row = Row(c.pause_row);
    EXPECT_EQ(row.substr(0, 15), std::string(15, ' ')) << row;
    EXPECT_EQ(screen.cursor_row, c.pause_row);
    EXPECT_EQ(screen.cursor_column, 1);
    EXPECT_EQ(row.substr(40, 25), "Your virus ranks 2nd of 3") << row;
  }
  // Two pages: the More question on row 23 is wiped once answered, the
  // place stays; the second page does not show it again.
  TypeAfresh("N");
  ShowLeagueRankingOf(Ranked(20), "|05Your virus ranks |152nd|05 of |1520");
  EXPECT_EQ(Row(23).substr(40, 26), "Your virus ranks 2nd of 20");
  TypeAfresh("Y ");
  ShowLeagueRankingOf(Ranked(20), "|05Your virus ranks |152nd|05 of |1520");
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(Row(row).find("Your virus"), std::string::npos);
  EXPECT_NE(Row(8).find("V20 A"), std::string::npos) << "page 2 shown";
}

TEST_F(LeagueScreens, RankingCellsKeepTheTopListsColours) {
  port.input = " ";
  ShowLeagueRankingOf({Listed("|12Red", "Board B", 640), Listed("Dead", "Board A", 5, true)});
  FlushOutput();
  // Row 5: "│ █ Red A... Board B ... 640 " on grey; the name in its own red.
  EXPECT_EQ(screen.cells[4][4].attr, 0x70 | 12);
  EXPECT_EQ(screen.cells[4][8].attr, 0x70 | 2);      // green A
  EXPECT_EQ(screen.cells[5][9].attr, 0x70 | 4);      // red D of the dead one
  EXPECT_EQ(screen.cells[4][39].attr, 0x70 | 5);     // the board
  EXPECT_EQ(screen.cells[4][70].attr, 0x70 | 8);     // the size
}

TEST(LeagueNews, HeadingLinesAndAnEmptyLineOrNothing) {
  EXPECT_TRUE(LeagueNewsSection({}).empty());
  EXPECT_EQ(LeagueNewsSection({"[Board B] Bravo made it to level 3 today!", "[Slime] x"}),
            (std::vector<std::string>{"|07League news:",
                                      "|13[Board B] Bravo made it to level 3 today!",
                                      "|13[Slime] x", ""}));
}

TEST(LeagueMail, EachOutcomeIsToldPlainly) {
  struct Case {
    LeagueMailResult result;
    std::string shown;
  };
  const Case cases[] = {
      {LeagueMailResult::Queued, "Mail queued for Bravo\non Board B; it leaves with the next league mail."},
      {LeagueMailResult::UnknownBoard, "No board called Board B plays in this league;\nthe mail was not sent."},
      {LeagueMailResult::NoLeague, "This board plays in no league now; the mail was not sent."},
      {LeagueMailResult::Refused, "The league could not take this mail; it was not sent."},
  };
  // The lines as they show: each line break a new line, colours gone.
  auto shown = [](std::string text) {
    for (size_t at; (at = text.find("|CR")) != std::string::npos;) text.replace(at, 3, "\n");
    return StripCodes(text);
  };
  for (const Case& c : cases)
    EXPECT_EQ(shown(LeagueMailResultText(c.result, "Bravo", "Board B")), c.shown);
  // The longest names there are still leave every line within 79 columns.
  const std::string longest_name(kMaxVirusNameLength, 'N'), longest_board(kMaxBoardNameLength, 'B');
  for (const Case& c : cases)
    for (int width : ShownLineWidths(LeagueMailResultText(c.result, longest_name, longest_board)))
      EXPECT_LE(width, 79) << StripCodes(c.shown);
  // Codes typed into the address do not reach the screen.
  EXPECT_EQ(LeagueMailResultText(LeagueMailResult::UnknownBoard, "x", "|CLBoard|CR"),
            LeagueMailResultText(LeagueMailResult::UnknownBoard, "x", "Board"));
}

// Without league.toml the hooks are set but nothing of the league shows.
TEST_F(LeagueScreens, WithoutALeagueNothingShows) {
  InstallLeagueHooks();
  EXPECT_FALSE(IsLeagueAddress("Bravo@Board B"));
  ASSERT_NE(further_news_hook, nullptr);
  EXPECT_TRUE(further_news_hook().empty());
  ShowLeagueRanking();
  EXPECT_EQ(port.Sent(), "");
  further_news_hook = nullptr;
  remote_mail = {};
}

// A board in a league: Board A (this one) with one link, Board B, heard
// from today with its viruses and headlines; the caller's virus Alpha and
// a local virus whose name holds an '@' in scores.dat.
class ActiveLeague : public GameDirTest {
 protected:
  void SetUp() override {
    GameDirTest::SetUp();
    ASSERT_EQ(ReplaceFile(kLeagueConfigFile,
                          "board = \"Board A\"\n"
                          "address = \"2:100/1\"\n"
                          "outbound = \"out\"\n"
                          "inbound = \"in\"\n"
                          "[[link]]\n"
                          "address = \"2:100/2\"\n"),
              0);
    LeagueBoard b;
    b.address = {2, 100, 2};
    b.name = "Board B";
    b.last_sequence = 1;
    b.heard_day = TodayNumber();
    b.viruses = {Listed("Bravo", "", 5000), Listed("|12Charlie", "", 70, true)};
    b.headlines = {"Bravo made it to level 3 today!"};
    LeagueState state;
    state.boards.push_back(b);
    SaveLeagueState(state);
    Player alpha = Virus("TESTER", "Alpha", 900);
    Player twin = Virus("TWIN", "Twin@Here", 10);
    WriteSlots({{1, alpha}, {2, twin}});
    WriteMaintStamp();
    OpenPlayerFile();
    InstallLeagueHooks();
  }
  void TearDown() override {
    further_news_hook = nullptr;
    remote_mail = {};
    GameDirTest::TearDown();
  }
  void Type(const std::string& keys) {
    port.output.clear();
    port.input = keys;
    port.input_pos = 0;
  }
  static std::vector<QueuedMail> Queue() {
    std::vector<QueuedMail> queue;
    EXPECT_TRUE(LoadLeagueQueue(&queue, nullptr));
    return queue;
  }
};

TEST_F(ActiveLeague, TheMainMenuOffersTheRankingOfEveryBoard) {
  ASSERT_TRUE(LeagueActive());
  ShowMainScreen(LeagueActive());
  FlushOutput();
  std::string row = ConsoleRowText(MainMenuEntryRow(kLeagueRankingKey));
  EXPECT_NE(row.find("\xFAO\xFAther Boards"), std::string::npos) << row;
  EXPECT_NE(row.find("Battles Left:"), std::string::npos);
  player.max_size = 6000;  // grown in this visit: the ranking stores it first
  Type("o ");
  MainMenu();
  EXPECT_EQ(port.input_pos, 2u);
  EXPECT_NE(Visible().find("league virii"), std::string::npos);
  // Biggest first, both boards, each with its board and mark.
  EXPECT_EQ(ConsoleRowText(5).substr(4, 70), Shown("Alpha A", 26, "Board A", "6000"));
  EXPECT_EQ(ConsoleRowText(6).substr(4, 70), Shown("Bravo A", 26, "Board B", "5000"));
  EXPECT_EQ(ConsoleRowText(7).substr(4, 70), Shown("Charlie D", 26, "Board B", "70"));
  EXPECT_EQ(ConsoleRowText(8).substr(4, 70), Shown("Twin@Here A", 24, "Board A", "10"));
  // The caller's own place beside the pause, under the four entries.
  EXPECT_EQ(ConsoleRowText(11).substr(40, 25), "Your virus ranks 1st of 4");
}

TEST_F(ActiveLeague, TheNewsScreenEndsWithTheLeagueNews) {
  ASSERT_EQ(ReplaceFile(kNewsFile, "hidden\r\nour own news\r\n\r\n"), 0);
  // The C is typed when the prompt waits (the listing takes typed-ahead keys).
  Type("");
  port.on_idle = [](MemoryPort& p) { p.input += 'C'; };
  NewsPrompt();
  std::string shown = Visible();
  size_t own = shown.find("our own news");
  size_t heading = shown.find("League news:");
  size_t line = shown.find("[Board B] Bravo made it to level 3 today!");
  size_t prompt = shown.find("(C)ontinue Game");
  ASSERT_NE(own, std::string::npos);
  ASSERT_NE(heading, std::string::npos) << shown;
  ASSERT_NE(line, std::string::npos);
  EXPECT_LT(own, heading);
  EXPECT_LT(heading, line);
  EXPECT_LT(line, prompt);
}

TEST_F(ActiveLeague, MailToNameAtBoardIsQueuedOrToldWhyNot) {
  struct Case {
    std::string keys;
    std::string shown;
    bool queued;
    std::string local_to;  // stored in mail.dat instead
  } cases[] = {
      {"Bravo@board b\rhello B\r\r ",
       "on board b; it leaves with the next league mail.", true, ""},
      // An unknown board is told before the caller writes a word.
      {"Bravo@Nowhere\r ", "No board called Nowhere plays in this league", false, ""},
      {"twin@here\rHi\rhello\r\r ", "Mail sent!", false, "TWIN@HERE"},  // a local name wins
      {"Bravo@Board A\r ", "User not found!", false, ""},  // this board's own name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    std::remove(kLeagueQueueFile);
    std::remove(kMailFile);
    Type(c.keys);
    WriteMail();
    EXPECT_EQ(port.input_pos, port.input.size());
    EXPECT_NE(Visible().find(c.shown), std::string::npos) << Visible();
    std::vector<QueuedMail> queue = Queue();
    ASSERT_EQ(queue.size(), c.queued ? 1u : 0u);
    if (c.queued) {
      EXPECT_EQ(queue[0].link, (FtnAddress{2, 100, 2}));
      EXPECT_EQ(queue[0].mail.to_name, "Bravo");
      EXPECT_EQ(queue[0].mail.from_name, "Alpha");
      EXPECT_EQ(queue[0].mail.lines, (std::vector<std::string>{"hello B"}));
    }
    EXPECT_EQ(FileSize(kMailFile) > 0, !c.local_to.empty());
  }
}

TEST_F(ActiveLeague, AReplyToAMailFromAnotherBoardIsQueuedForIt) {
  SendMail("Alpha", "BRAVO@Board B", "League mail", "hi from B");
  Type("Rnfine\r\r ");
  ReadMail();
  EXPECT_EQ(port.input_pos, port.input.size());
  EXPECT_NE(Visible().find("on Board B; it leaves with the next league mail."), std::string::npos) << Visible();
  std::vector<QueuedMail> queue = Queue();
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue[0].mail.to_name, "BRAVO");
  EXPECT_EQ(queue[0].mail.lines, (std::vector<std::string>{"fine"}));
}

}  // namespace
