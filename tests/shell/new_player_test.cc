/*
 * Plays scripted callers through the creation of a new virus and checks what ends up on the
 * console and in the score, mail and news files. A typical test puts keystrokes in port.input,
 * runs OpenPlayerFile, then reads the files back through Stored() and Mail(). The globals player
 * and player_slot hold the caller's own state, so a test can change the score file behind them, as
 * another node would, before storing again. Cases that turn the caller away run inside
 * RunVisitPart and expect 0 from it.
 */
#include <cstring>
#include <tuple>

#include <gtest/gtest.h>

#include "community/mail.h"
#include "door/local_console.h"
#include "door/sysop_log.h"
#include "records/le_fields.h"
#include "shell/entry.h"
#include "shell/maintenance.h"
#include "shell/new_player.h"
#include "tests/records/game_dir_fixture.h"

using NewPlayerTest = GameDirTest;

namespace {

std::vector<MailRecord> Mail() {
  std::string bytes;
  ReadWholeFile(kMailFile, bytes);
  return DecodeRecords(bytes, kMailRecordSize, DecodeMail);
}

}  // namespace

TEST_F(NewPlayerTest, FirstCallerCreatesAVirusInSlotOne) {
  // Too short, reserved, empty (a message and a key pause), then a name.
  port.input = "Y" "ab\r" "zelvina\r" "\r" " " "|13Goo\r" "m";
  OpenPlayerFile();
  EXPECT_EQ(FileSize(kScoresFile), 82315);
  // Every scripted key must be consumed: a leftover would mean that a prompt was skipped or a
  // refused name was taken.
  EXPECT_EQ(port.input_pos, port.input.size());
  std::string screen = Visible();
  size_t first = screen.find("Hey you did not enter a name.  Try again");
  EXPECT_NE(first, std::string::npos);
  // Searching on from first + 1 proves the message came once, so the short and the reserved name
  // do not trigger it.
  EXPECT_EQ(screen.find("Hey you did not", first + 1), std::string::npos);

  // The name field and the gender box at their places.
  EXPECT_EQ(ConsoleRowText(8).substr(5, 29), "\xB3 Choose A Name for yourself:");
  EXPECT_EQ(ConsoleRowText(10).substr(7, 3), ".:]");
  // The refused names and the empty-name message are gone from the screen.
  EXPECT_EQ(ConsoleRowText(10).substr(11, 24), "|13Goo" + std::string(18, ' '));
  EXPECT_EQ(ConsoleRowText(12).substr(0, 36), std::string(36, ' '));
  EXPECT_EQ(ConsoleRowText(13).substr(0, 36), std::string(36, ' '));
  EXPECT_EQ(ConsoleRowText(10).substr(35, 3), "[:.");
  EXPECT_EQ(ConsoleRowText(12).substr(36, 29), "\xB3 What kind of Virus Are You?");
  EXPECT_EQ(ConsoleRowText(GenderEntryRow('M')).substr(36, 33),
            "\xB3 M] Male Virus - Impress Zelvina");
  EXPECT_EQ(ConsoleRowText(GenderEntryRow('F')).substr(36, 30),
            "\xB3 F] Female Virus - Impress Us");
  EXPECT_EQ(ConsoleRowText(GenderChoiceRow()).substr(38, 9), ".:] M [:.");
  EXPECT_EQ(ConsoleRowText(GenderChoiceRow())[75], '\xB3');

  ASSERT_EQ(player_slot, 1);
  const Player stored = Stored()[1];
  EXPECT_EQ(stored.handle.Get(), "TESTER");
  EXPECT_EQ(stored.virus_name.Get(), "|13Goo");
  // The key typed was a small m; the record holds the capital.
  EXPECT_EQ(stored.gender, 'M');
  EXPECT_EQ(stored.size, 64);
  EXPECT_EQ(stored.slot_free, 0);
  // The first record is the whole new virus, as in play, dated today.
  EXPECT_EQ(std::make_tuple(stored.max_size, stored.stealth_level, stored.battles_left,
                            stored.attacks_left, stored.charm),
            std::make_tuple(player.max_size, player.stealth_level, player.battles_left,
                            player.attacks_left, player.charm));
  EXPECT_EQ(stored.last_day, 22);
  EXPECT_EQ(stored.last_month, 12);
  EXPECT_EQ(stored.last_year, 2026);
  EXPECT_EQ(player.virus_name.Get(), "|13Goo");
  EXPECT_EQ(player.size, 64);
  EXPECT_EQ(player.max_size, 64);
  EXPECT_EQ(player.stealth_level, 1);
  EXPECT_EQ(player.battles_left, 15);
  EXPECT_EQ(player.attacks_left, 1);
  EXPECT_EQ(player.charm, 1);
  // The handle goes into the stored record only; the player in memory keeps an empty one.
  EXPECT_EQ(player.handle.Get(), "");

  std::vector<MailRecord> mail = Mail();
  // Must be an ASSERT, since mail[0] below would read past the end of an empty vector.
  ASSERT_EQ(mail.size(), 1u);
  // The mail is addressed without the colour code: "|13Goo" becomes "Goo".
  EXPECT_EQ(mail[0].recipient.Get(), "Goo");
  EXPECT_EQ(mail[0].sender.Get(), "Zelvina");
  EXPECT_EQ(mail[0].topic.Get(), "Welcome!");
  EXPECT_EQ(mail[0].text_lines[0].Get(), "I hope you make me proud!");
  std::string news;
  ReadWholeFile("zelvina.nws", news);
  // The news keeps the code, so |13 stands twice: once from the line itself and once from the
  // name.
  EXPECT_NE(news.find("|13|13Goo|16|05 crawled out of the pond today|08!\r\n\r\n"), std::string::npos);

  // The first save stores the full values.
  SavePlayer();
  EXPECT_EQ(Stored()[1].max_size, 64);
  EXPECT_EQ(Stored()[1].battles_left, 15);
}

TEST_F(NewPlayerTest, FemaleVirusIsWelcomedByQuillon) {
  port.input = "\r" "Velvet\r" "F";  // Enter takes the default Yes
  OpenPlayerFile();
  EXPECT_EQ(Stored()[1].gender, 'F');
  std::vector<MailRecord> mail = Mail();
  ASSERT_EQ(mail.size(), 1u);
  EXPECT_EQ(mail[0].sender.Get(), "quillon");
  EXPECT_EQ(mail[0].topic.Get(), "Welcome!");
  // The leading space belongs to the text and is compared too.
  EXPECT_EQ(mail[0].text_lines[0].Get(), " you work it girl!");
}

TEST_F(NewPlayerTest, DecliningStoresNothingAndSendsNothing) {
  port.input = "N";
  EXPECT_EQ(RunVisitPart(OpenPlayerFile), 0);
  ScoreImage image = Stored();
  EXPECT_EQ(FirstFreeSlot(image), 1);
  EXPECT_EQ(FileSize(kMailFile) > 0, false);
  std::string news;
  // Only the arrival line is searched for, so other news may be in the file without failing the
  // test.
  ReadWholeFile("zelvina.nws", news);
  EXPECT_EQ(news.find("crawled out of the pond"), std::string::npos);
}

TEST_F(NewPlayerTest, ANewCallerOfAFullGameIsRefusedAndNothingIsWritten) {
  std::vector<std::pair<int, Player>> all;
  // The handles P1 to P100 fill every slot and none is the caller's, so there is neither a record
  // to resume nor a free slot to take.
  for (int slot = 1; slot <= 100; ++slot)
    all.push_back({slot, Virus("P" + std::to_string(slot), "V", slot)});
  WriteSlots(all);
  std::string before;
  ReadWholeFile(kScoresFile, before);
  LogVisitStart(caller.user_alias, "local");
  EXPECT_EQ(RunVisitPart(OpenPlayerFile), 0);
  EXPECT_NE(Visible().find("\r\nSorry, Full Game Today! Maybe some other time!\r\n"),
            std::string::npos)
      << Visible();
  std::string after, log;
  ReadWholeFile(kScoresFile, after);
  // Comparing the whole file catches a change to any slot, not just to one the caller might have
  // been given.
  EXPECT_EQ(after, before);
  ReadWholeFile(kSysopLogFile, log);
  EXPECT_NE(log.find("game full"), std::string::npos) << log;
}

TEST_F(NewPlayerTest, SlotTakenMeanwhileByAnotherNodeMovesToTheNextFree) {
  // Login chose slot 1; while the caller typed, another node's new player
  // took it.
  WriteSlots({{1, Virus("OTHER", "Other", 64)}});
  player_slot = 1;
  Player mine = BlankPlayer();
  mine.handle.Set("TESTER");
  mine.virus_name.Set("Mine");
  // The slot picked earlier is only a proposal: the store has to look at the file again, leave
  // OTHER alone and move player_slot from 1 to 2.
  StoreNewPlayerRecord(mine);
  EXPECT_EQ(player_slot, 2);
  ScoreImage image = Stored();
  EXPECT_EQ(image[1].handle.Get(), "OTHER");
  EXPECT_EQ(image[2].handle.Get(), "TESTER");

  std::vector<std::pair<int, Player>> all;
  // Now every slot is taken, the caller's slot 2 included, so there is nowhere left to move to and
  // the store must end the visit without writing.
  for (int slot = 1; slot <= 100; ++slot) all.push_back({slot, Virus("P", "V", 1)});
  WriteSlots(all);
  std::string before;
  ReadWholeFile(kScoresFile, before);
  EXPECT_EQ(RunVisitPart([&] { StoreNewPlayerRecord(mine); }), 0);
  std::string after;
  ReadWholeFile(kScoresFile, after);
  EXPECT_EQ(after, before);
}

// The first visit of a new virus runs past midnight, and another node runs
// the new day's pass before this caller's first save: the virus is neither
// deleted as one never seen nor given the refill on top of its own battles.
TEST_F(NewPlayerTest, AFirstVisitSpanningTheDaysPassKeepsTheVirusAndOneRefill) {
  port.input = "Y" "Goo\r" "m";
  OpenPlayerFile();
  ASSERT_TRUE(player_on_file);
  player.battles_left = 12;  // three battles fought before midnight
  ScoreImage image = Stored();
  // Stands in for the other node: the pass for 23 December runs on the file, while the player in
  // memory still has 12 battles from the day before.
  MaintainImage(image, {23, 12, 2026});
  WriteScoreImage(image);
  ASSERT_TRUE(StorePlayer());
  // Counting over all slots catches both failures: 0 means the virus was deleted, 2 that the save
  // added a second copy.
  int slots_of_tester = 0;
  const ScoreImage stored = Stored();
  for (int slot = 1; slot <= kPlayerSlots; ++slot) {
    const Player& p = stored[slot];
    // A slot whose slot_free is not 0 is not in use, so a handle left in it does not count.
    if (p.slot_free != 0 || p.handle.Get() != "TESTER") continue;
    ++slots_of_tester;
    // One refill gives 15. Adding it to the unspent battles would give 12 + 15 = 27, and ignoring
    // the pass would leave 12.
    EXPECT_EQ(p.battles_left, 15);
    EXPECT_EQ(p.max_size, 64);
    EXPECT_EQ(p.size, 64);
  }
  EXPECT_EQ(slots_of_tester, 1);
}
