#include <gtest/gtest.h>

#include "door/local_console.h"
#include "records/ranking.h"
#include "tests/records/game_dir_fixture.h"

using TopListTest = GameDirTest;

namespace {

// Players V1..Vcount ranked by size; the caller is the last of them.
void WriteRankedPlayers(int count) {
  std::vector<std::pair<int, Player>> slots;
  for (int k = 1; k <= count; ++k) {
    Player p = GameDirTest::Virus(k == count ? "TESTER" : "P" + std::to_string(k),
                                  "V" + std::to_string(k), 10000 - k);
    p.dead = k == 2;
    slots.push_back({count + 1 - k, p});  // stored in the worst order
  }
  GameDirTest::WriteSlots(slots);
}

std::string Row(int row) { return ConsoleRowText(row); }

}  // namespace

TEST_F(TopListTest, EntryIsThirtyVisibleCharactersWithItsMark) {
  Player p = Virus("X", "|12Red|07Name", 12345);
  EXPECT_EQ(TopEntryText(p), "|00|12Red|07Name |02A|08.............. 12345 ");
  p.dead = 1;
  p.virus_name.Set("Dead");
  p.max_size = 7;
  EXPECT_EQ(StripCodes(TopEntryText(p)), "Dead D..................... 7 ");
  EXPECT_EQ(StripCodes(TopEntryText(p)).size(), 30u);
}

// A name longer than the entry's room is cut before its mark, so the mark
// of a dead virus still shows; a name that just fits is whole.
TEST_F(TopListTest, LongNameIsCutBeforeItsMark) {
  struct Case {
    const char* name;
    int dead;
    int32_t size;
    const char* shown;
  } cases[] = {
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn", 1, 64, "ABCDEFGHIJKLMNOPQRSTUVWX D 64 "},
      {"|12ABCDEFGHIJKLMNOPQRSTUVWXYZ|07abcdefghij", 0, 100000000,
       "ABCDEFGHIJKLMNOPQ A 100000000 "},
      {"ABCDEFGHIJKLMNOPQRSTUVWX", 1, 64, "ABCDEFGHIJKLMNOPQRSTUVWX D 64 "},
      {"ABCDEFGHIJKLMNOPQRSTUVW", 0, 64, "ABCDEFGHIJKLMNOPQRSTUVW A. 64 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Player p = Virus("X", c.name, c.size);
    p.dead = static_cast<uint8_t>(c.dead);
    std::string entry = TopEntryText(p);
    EXPECT_EQ(StripCodes(entry), c.shown);
    EXPECT_EQ(StripCodes(entry).size(), 30u);
    EXPECT_NE(entry.find(c.dead ? "|04D|08" : "|02A|08"), std::string::npos) << entry;
  }
}

TEST_F(TopListTest, BoxesPagesAndPositions) {
  struct Case {
    int count;
    int pauses;            // key pauses: one per page
    int last_row_entry;    // screen row of the last entry shown, right box if > 16 on the page
    bool right_box;
    int bottom_row;        // first row of the right box's bottom, 0 for none
    std::string last_shown;
    std::string not_shown;
  };
  const Case cases[] = {
      {1, 1, 5, false, 0, "V1 A", ""},
      {16, 1, 20, false, 0, "V16 A", ""},
      {17, 1, 5, true, 6, "V17 A", ""},
      {31, 1, 19, true, 20, "V31 A", ""},
      {32, 1, 20, true, 21, "V32 A", ""},
      {33, 2, 5, false, 0, "V33 A", ""},
      {100, 3, 20, true, 21, "V96 A", "V97 "},
  };
  for (const Case& c : cases) {
    WriteRankedPlayers(c.count);
    LoginPlayer();
    port.input = std::string(5, ' ');
    port.input_pos = 0;
    ShowTopList();
    EXPECT_EQ(static_cast<int>(port.input_pos), c.pauses) << c.count;
    int column = c.right_box ? 41 : 1;
    std::string entry_row = Row(c.last_row_entry).substr(column - 1, 39);
    EXPECT_NE(entry_row.find(c.last_shown), std::string::npos) << c.count << ": " << entry_row;
    EXPECT_EQ(entry_row.substr(0, 4), "\xB3 \xDB ") << c.count;
    EXPECT_EQ(Row(2).substr(column - 1 + 7, 25), "        top virii        ") << c.count;
    if (c.bottom_row) {
      EXPECT_EQ(Row(c.bottom_row).substr(40, 3), "\xB3 \xDC") << c.count;
      EXPECT_EQ(Row(c.bottom_row + 1)[40], '\xC0') << c.count;
    }
    if (!c.not_shown.empty()) {
      for (int row = 1; row <= 24; ++row)
        EXPECT_EQ(Row(row).find(c.not_shown), std::string::npos) << c.count;
    }
  }
}

TEST_F(TopListTest, DeadVirusShowsRedDWithItsMaximumSize) {
  WriteRankedPlayers(3);
  LoginPlayer();
  port.input = " ";
  ShowTopList();
  std::string row = Row(6);
  EXPECT_NE(row.find("V2 D"), std::string::npos) << row;
  EXPECT_NE(row.find(" 9998 "), std::string::npos) << row;
  size_t d = row.find("V2 D") + 3;
  EXPECT_EQ(screen.cells[5][d].attr & 0x0F, 4);  // red
}

TEST_F(TopListTest, SortShowsItsHeadingAndLeavesAWaitingKey) {
  WriteRankedPlayers(5);
  port.input = "x";
  SortScores();
  FlushOutput();
  EXPECT_EQ(Row(1).substr(0, 23), "Sorting High Scores [\xF9]");
  EXPECT_EQ(port.input_pos, 0u);
  EXPECT_TRUE(KeyWaiting());
  ScoreImage image = Stored();
  for (int slot = 1; slot < 5; ++slot) EXPECT_GT(image[slot].max_size, image[slot + 1].max_size);
}

// A file with holes, as deletions leave it (a deleted player bigger than
// everyone in front): every virus in use is listed, biggest first.
TEST_F(TopListTest, FileWithHolesListsEveryVirusInUseBiggestFirst) {
  Player gone = Virus("GONE", "Gone", 99999);
  gone.slot_free = 1;
  Player gap = Virus("GAP", "Gap", 5);
  gap.slot_free = 1;
  WriteSlots({{1, gone}, {2, Virus("A", "Small", 10)}, {3, gap}, {4, Virus("B", "Big", 900)},
              {7, Virus("TESTER", "Mine", 300)}, {9, Virus("C", "Mid", 300)}});
  LoginPlayer();
  port.input = " ";
  ShowTopList();
  const char* expected[] = {"Big A", "Mine A", "Mid A", "Small A"};
  for (int k = 0; k < 4; ++k) {
    std::string row = Row(5 + k);
    EXPECT_NE(row.find(expected[k]), std::string::npos) << k << ": " << row;
  }
  EXPECT_EQ(Row(9).find(" A."), std::string::npos) << Row(9);
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(Row(row).find("Gone"), std::string::npos);
}

// The top list's pauses are any-key pauses, whatever key: an N goes on as
// any other, and it never asks the More question.
TEST_F(TopListTest, EveryPauseTakesAnyKeyAndNoneAsksMore) {
  WriteRankedPlayers(100);
  LoginPlayer();
  port.input = "NNNN";
  ShowTopList();
  EXPECT_EQ(port.input_pos, 3u);
  std::string shown = Visible();
  EXPECT_NE(shown.find("V96 A"), std::string::npos);
  EXPECT_EQ(shown.find("-More-"), std::string::npos);
}

// Pages that ask the More question still stop at their page limit, and the
// page that ends them, by the limit or by the entries, pauses as the top
// list does.
TEST_F(TopListTest, PagesThatAskMoreEndInTheAnyKeyPause) {
  struct Case {
    int count, max_pages, questions;
  };
  const Case cases[] = {{100, 3, 2}, {100, 0, 3}, {64, 0, 1}, {65, 0, 2}, {32, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    std::vector<std::string> entries;
    for (int k = 1; k <= c.count; ++k) entries.push_back("E" + std::to_string(k));
    FlushOutput();
    port.output.clear();
    port.input = "\r\r\r\r\r\r";
    port.input_pos = 0;
    TopPagesOptions options;
    options.ask_more = true;
    ShowTopPages(entries, "t", c.max_pages, options);
    EXPECT_EQ(static_cast<int>(port.input_pos), c.questions + 1);
    std::string shown = Visible();
    int asked = 0;
    for (size_t at = shown.find("-More-"); at != std::string::npos; at = shown.find("-More-", at + 1))
      ++asked;
    EXPECT_EQ(asked, c.questions);
    EXPECT_NE(shown.find("[Press Any Key]", shown.rfind("-More-") + 1), std::string::npos);
  }
}
