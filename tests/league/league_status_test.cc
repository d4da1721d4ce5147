/*
 * Drives a league directory through queueing, export and toss, then checks the status text and the
 * ranking bulletins that come of it. The status case needs its steps in this order, since the
 * counts in the final text come from the packets, mails and busy file left behind before it is
 * read. The bulletins are checked from a ranking built by hand and from the files a toss writes.
 */
#include "league/league_status.h"

#include <gtest/gtest.h>

#include "community/news.h"
#include "door/door.h"
#include "league/exchange_steps.h"
#include "tests/league/league_fixture.h"

namespace {

using LeagueStatusTest = LeagueDir;

TEST_F(LeagueStatusTest, EachBoardWithItsPacketsMailsAndBusyFile) {
  WriteSlots({{1, Virus("H1", "Alpha", 10)}});
  UseConfig("name = \"Board B\"\n");
  Deliver(FromBoardB(0x2a));
  Toss();
  league_clock_day = 3;
  ASSERT_EQ(QueueLeagueMail("Alpha", "Bravo", "Board B", {"one"}), LeagueMailResult::Queued);
  Export();
  // The first mail is already in the exported packet but still counts as queued, so the text says
  // 2 mails and 1 packet.
  ASSERT_EQ(QueueLeagueMail("Alpha", "Bravo", "Board B", {"two"}), LeagueMailResult::Queued);
  LeaguePacket stranger = FromBoardB(0x30);
  stranger.board = "Board A";  // our own name: set aside
  Deliver(stranger);
  Toss();
  // The name is the link's net and node in hex: 100 is 0064 and 2 is 0002.
  ReplaceFile("out/00640002.bsy", "999999999\n");  // no such process

  std::string text = LeagueStatusText(config);
  EXPECT_EQ(text,
            "Board A (2:100/1)\n"
            "  last packet sent " + SequenceText(State().last_sequence_sent) +
                "; 0 mails wait for room in mail.dat\n"
                "\n"
                "Board B (2:100/2), a link, unauthenticated\n"
                "  last packet 0000002a of 2026-12-22, silent 3 days\n"
                "  2 mails queued, 1 packet waiting in the outbound, 1 packet set aside\n"
                "  .bsy: stale (its process 999999999 is gone; the next export removes it)\n");
  for (const std::string& line : SplitTextLines(text)) EXPECT_LE(line.size(), 79u) << line;
}

TEST(LeagueBulletin, WholeBoardNamesAndASecondLineWhenLong) {
  std::vector<LeagueVirus> ranking = {
      {"|14Bravo", "Board B", 9000, 4, false},
      {std::string(50, 'N'), std::string(30, 'L'), 12, 1, true},
  };
  std::vector<std::string> lines =
      LeagueBulletinLines(ranking, {"[Board B] Bravo made it to level 4 today!"});
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(StripCodes(lines[2]), "   1. Bravo of Board B, 9000 bytes, level 4, alive");
  EXPECT_EQ(StripCodes(lines[3]), "   2. " + std::string(50, 'N'));
  // On one line this entry would be 6 + 50 + 4 + 30 = 90 characters before its size, so the board
  // moves to a second line.
  EXPECT_EQ(StripCodes(lines[4]), "      of " + std::string(30, 'L') + ", 12 bytes, level 1, dead");
  EXPECT_EQ(StripCodes(lines[6]), "League news");
  EXPECT_EQ(StripCodes(lines[7]), "[Board B] Bravo made it to level 4 today!");
}

TEST_F(LeagueStatusTest, ATossRewritesTheLeagueBulletins) {
  WriteSlots({{1, Virus("H1", "Alpha", 10)}});
  Deliver(FromBoardB(10));
  // Nothing else here asks for bulletins: the toss itself must write all three files.
  Toss();
  std::string txt = ReadFile("bulletins/league.txt");
  EXPECT_NE(txt.find("Bravo of Board B, 9000 bytes"), std::string::npos) << txt;
  EXPECT_NE(txt.find("Alpha of Board A, 10 bytes"), std::string::npos) << txt;
  EXPECT_TRUE(std::filesystem::exists("bulletins/league.ans"));
  EXPECT_NE(ReadFile("bulletins/league.html").find("Board B"), std::string::npos);
}

}  // namespace
