/*
 * Checks the text listings of the score and mail files against records built in memory. Records
 * are filled in, encoded to the bytes of a file and passed to ListScores or ListMail, whose second
 * argument decides whether free slots are listed as well. The expected strings fix both the
 * wording and what must stay hidden.
 */
#include <string>

#include <gtest/gtest.h>

#include "community/mail.h"
#include "records/player.h"
#include "tools/listings.h"

namespace {

// Joins the records from index 0 on. That first record is not counted as a slot, so three players
// make a file of "2 slots".
std::string Scores(const Player* players, int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += EncodePlayer(players[i]);
  return bytes;
}

TEST(ListScores, ShowsTheSlotsInUseWithTheirFigures) {
  Player p[3] = {};
  // A zeroed record would count as in use, so the slots are marked free before one of them is
  // taken.
  for (Player& each : p) each.slot_free = 1;
  p[1].slot_free = 0;
  p[1].handle.Set("SYSOP");
  p[1].virus_name.Set("|12Red\xAEVirus");
  p[1].gender = 'F';
  p[1].stealth_level = 4;
  p[1].size = -3;
  p[1].max_size = 600;
  p[1].pods = 65535;
  p[1].dead = 1;
  p[1].last_day = 21;
  p[1].last_month = 12;
  p[1].last_year = 2026;
  // A free slot can still hold an old name, which may appear only when free slots are asked for.
  p[2].virus_name.Set("OldFreeVirus");
  std::string list = ListScores(Scores(p, 3), false);
  EXPECT_NE(list.find("scores.dat: 2 slots, 1 in use"), std::string::npos) << list;
  EXPECT_NE(list.find("Slot 1  in use"), std::string::npos);
  EXPECT_NE(list.find("virus  |12Red\xC2\xAB" "Virus"), std::string::npos) << list;
  EXPECT_NE(list.find("stealth level 4  size -3 of 600"), std::string::npos);
  EXPECT_NE(list.find("pods 65535"), std::string::npos);
  EXPECT_NE(list.find("dead yes"), std::string::npos);
  EXPECT_NE(list.find("last saved 2026-12-21"), std::string::npos);
  EXPECT_EQ(list.find("OldFreeVirus"), std::string::npos);
  std::string all = ListScores(Scores(p, 3), true);
  EXPECT_NE(all.find("Slot 2  free"), std::string::npos);
  EXPECT_NE(all.find("OldFreeVirus"), std::string::npos);
  // Slot 2 has no date set, and a zero date is told as "never".
  EXPECT_NE(all.find("last saved never"), std::string::npos);
}

TEST(ListScores, ADamagedFileIsListedAsFarAsItGoesAndSaysSo) {
  Player p[2] = {};
  p[1].virus_name.length = 255;  // a length byte past nothing: still safe
  std::string bytes = Scores(p, 2) + "xyz";
  std::string list = ListScores(bytes, true);
  EXPECT_NE(list.find("3 bytes that are not a whole record"), std::string::npos) << list;
  EXPECT_NE(list.find("Slot 1"), std::string::npos);
  // An empty file has no record 0 either, so the count must stop at 0 and not fall to -1.
  EXPECT_NE(ListScores("", false).find("0 slots"), std::string::npos);
}

TEST(ListMail, ShowsUnreadMessagesUpToTheFirstEmptyLine) {
  // Mail has no reserved first record: both records count, and numbering starts at Message 0. A
  // zero read_flag means unread.
  MailRecord m[2] = {};
  m[0].recipient.Set("GREENBLOB");
  m[0].sender.Set("Zelvina");
  m[0].topic.Set("Welcome!");
  m[0].text_lines[0].Set("I hope you make me proud!");
  m[0].text_lines[2].Set("left over from an older message");
  m[1].read_flag = 1;
  m[1].topic.Set("Already read");
  std::string bytes = EncodeMail(m[0]) + EncodeMail(m[1]);
  std::string list = ListMail(bytes, false);
  EXPECT_NE(list.find("mail.dat: 2 slots, 1 unread"), std::string::npos) << list;
  EXPECT_NE(list.find("Message 0  unread\n  to    GREENBLOB\n  from  Zelvina\n  topic Welcome!\n"
                      "  | I hope you make me proud!\n"),
            std::string::npos)
      << list;
  EXPECT_EQ(list.find("older message"), std::string::npos);
  EXPECT_EQ(list.find("Already read"), std::string::npos);
  EXPECT_NE(ListMail(bytes, true).find("Message 1  read (free slot)"), std::string::npos);
}

}  // namespace
