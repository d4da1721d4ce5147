#include "combat/battle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/combat/combat_fixture.h"

namespace {

using combat_test::MakeTarget;
using combat_test::Visit;
using combat_test::WriteLevel;
using scripted::Script;

class Battle : public Visit {};

TEST_F(Battle, WonFightAddsTheRewardAndUsesABattle) {
  WriteLevel(1, {MakeTarget("|10COMMAND.COM", 30, 20)});
  // draw target 1, no encounter, k = 4 (the player strikes) for 30, no
  // encounter after the win, then the next pass's draw.
  Script script({0, 0, 4, 29, 0, 0});
  Keys("SI R");
  BattleMenu();
  EXPECT_EQ(player.max_size, 120);
  EXPECT_EQ(player.size, 120);
  EXPECT_EQ(player.files_infected, 1);
  EXPECT_EQ(player.battles_left, 14);
  EXPECT_FALSE(player.dead);
  EXPECT_EQ(scripted::asked[3], 100) << "the player's strike comes from max_size";
  std::string screen = Screen();
  EXPECT_NE(screen.find("You have 15 Battles Left Today"), std::string::npos);
  EXPECT_NE(screen.find("You are currently infecting: COMMAND.COM"), std::string::npos);
  EXPECT_NE(screen.find("You have 100 bytes of 100 left."), std::string::npos);
  EXPECT_NE(screen.find("It has 30 bytes left."), std::string::npos);
  EXPECT_NE(screen.find("You successfully enhance 30 bytes of COMMAND.COM."), std::string::npos);
  EXPECT_NE(screen.find("CONGRATULATIONS! You overwhelmed it!\r\nYou hear something.....\r\n"
                        "\"You got me!\""),
            std::string::npos);
  EXPECT_NE(screen.find("You have 14 Battles Left Today"), std::string::npos);
  EXPECT_EQ(News(), "");
}

// Half of 51 is 25, so a draw of 24 strikes for 25 and takes the size from 20 to -5.
TEST_F(Battle, BigTargetStrikesWithHalfItsBytesAndKills) {
  WriteLevel(1, {MakeTarget("BIGFILE.EXE", 51, 5)});  // more than half of 100
  player.size = 20;
  Script script({0, 0, 0, 24});  // the target strikes for Random(25) + 1
  Keys("SI ");
  BattleMenu();
  EXPECT_EQ(scripted::asked[3], 25);
  EXPECT_TRUE(player.dead);
  EXPECT_EQ(player.size, -5) << "size stays where the strike left it";
}

// 50 is not more than half of 100, so the range stays at 50. A draw of 49 strikes for 50 and
// leaves 40 - 50 = -10.
TEST_F(Battle, TargetAtExactlyHalfStrikesWithAllItsBytes) {
  WriteLevel(1, {MakeTarget("HALF.EXE", 50, 5)});
  player.size = 40;
  Script script({0, 0, 0, 49, 0});
  Keys("SI ");
  BattleMenu();
  EXPECT_EQ(scripted::asked[3], 50);
  EXPECT_TRUE(player.dead);
  EXPECT_EQ(player.size, -10);
  EXPECT_EQ(player.battles_left, 14);
  std::string screen = Screen();
  EXPECT_NE(screen.find("HALF.EXE succesfully purges 50 bytes of you."), std::string::npos);
  EXPECT_NE(screen.find("Sorry..... You've been killed.. Try again tommorrow..\r\n"
                        "You hear something.....\r\n\"Back to the recycle bin with you!\""),
            std::string::npos);
  EXPECT_EQ(News(),
            "|15\xAE|07\xAE|08\xAE |13Gnasher |05was killed by |13HALF.EXE|05 today."
            "|08\xAF|07\xAF|15\xAF\r\n\r\n");
}

TEST_F(Battle, TargetStrikesWeakenAsItsBytesFallButStayHalved) {
  WriteLevel(1, {MakeTarget("SHRINKING.EXE", 60, 5)});  // big against 100
  // the player strikes for 30; the target, now at 30 bytes, strikes from
  // half of them (big is fixed when drawn); then the player escapes.
  Script script({0, 0, 4, 29, 0, 0, 0});
  Keys("SII A R");
  BattleMenu();
  ASSERT_GE(scripted::asked.size(), 6u);
  // Entry 5 is the range of the target's strike, 30 div 2 = 15. Were the target judged afresh at
  // 30 bytes, it would no longer be big against 100 and the range would be 30.
  EXPECT_EQ(scripted::asked[5], 15);
  EXPECT_EQ(player.size, 99);
  EXPECT_NE(Screen().find("It has 30 bytes left."), std::string::npos);
}

TEST_F(Battle, VictoryCanLeadStraightIntoAnEncounter) {
  WriteLevel(1, {MakeTarget("LOGIN.EXE", 10, 7)});
  // the win, then v = 50: Mirabeth, saved.
  Script script({0, 0, 4, 9, 49, 0});
  Keys("SI  y R");
  BattleMenu();
  // Keys left over would mean that the encounter's question or one of the pauses was skipped.
  EXPECT_EQ(port_.input_pos, port_.input.size());
  EXPECT_EQ(player.max_size, 107);
  EXPECT_EQ(player.charm, 1);
  std::string screen = Screen();
  EXPECT_LT(screen.find("CONGRATULATIONS"), screen.find("Mirabeth.EXE."));
}

// The strike takes the size from 3 to -37. The rescue then sets it back to max_size and spends the
// whole mutation level, so a second deadly strike would find no rescue.
TEST_F(Battle, MutationRescueRestoresTheVirusAndTheFightGoesOn) {
  WriteLevel(1, {MakeTarget("VIRUSCAN.EXE", 40, 5)});
  player.size = 3;
  player.mutation = 1;
  // target strikes for 40, rescue draw Random(100) = 0, then the escape.
  Script script({0, 0, 0, 39, 0, 0});
  Keys("SI A R");
  BattleMenu();
  EXPECT_FALSE(player.dead);
  EXPECT_EQ(player.size, 100);
  EXPECT_EQ(player.mutation, 0);
  EXPECT_EQ(scripted::asked[4], 100);
  std::string screen = Screen();
  EXPECT_NE(screen.find("MUTATION!"), std::string::npos);
  EXPECT_NE(screen.find("You manage to escape... WUSS..."), std::string::npos);
  EXPECT_EQ(News(),
            "|15\xAE|12\xAE|04\xAE |15Gnasher|16 mutated today! |04\xAF|12\xAF|15\xAF\r\n\r\n");
  EXPECT_EQ(player.battles_left, 14) << "an escape still uses the battle";
}

// One exchange for each of the ten draws: four in ten the target strikes
// (from its bytes), four in ten the player does (from the maximum size),
// then one miss each. The damage draw is 6 (7 bytes), asked only on a hit.
TEST_F(Battle, EachOfTheTenDrawsOfAnExchangeHasItsEffect) {
  enum Effect { kTargetHits, kPlayerHits, kTargetMisses, kPlayerMisses };
  const Effect by_draw[10] = {kTargetHits,  kTargetHits,  kTargetHits,   kTargetHits,
                              kPlayerHits,  kPlayerHits,  kPlayerHits,   kPlayerHits,
                              kTargetMisses, kPlayerMisses};
  for (int32_t k = 0; k < 10; ++k) {
    SCOPED_TRACE("draw " + std::to_string(k));
    BattleTarget target{MakeTarget("|10BOOT.SYS", 50, 5), false};  // not big against 100
    player.size = 80;
    ClearSent();
    Script script({k, 6});
    ExchangeBlows(target);
    FlushOutput();
    const std::string screen = Screen();
    switch (by_draw[k]) {
      case kTargetHits:
        EXPECT_EQ(player.size, 73);
        EXPECT_EQ(target.file.bytes, 50);
        EXPECT_EQ(scripted::asked, (std::vector<int32_t>{10, 50}));
        EXPECT_EQ(screen, "\r\nBOOT.SYS succesfully purges 7 bytes of you.\r\n");
        break;
      case kPlayerHits:
        EXPECT_EQ(player.size, 80);
        EXPECT_EQ(target.file.bytes, 43);
        EXPECT_EQ(scripted::asked, (std::vector<int32_t>{10, 100}));
        EXPECT_EQ(screen, "\r\nYou successfully enhance 7 bytes of BOOT.SYS.\r\n");
        break;
      case kTargetMisses:
      case kPlayerMisses:
        EXPECT_EQ(player.size, 80);
        EXPECT_EQ(target.file.bytes, 50);
        EXPECT_EQ(scripted::asked, std::vector<int32_t>{10});
        EXPECT_EQ(screen, by_draw[k] == kTargetMisses
                              ? "\r\nBOOT.SYS attempts to purge you without success\r\n"
                              : "\r\nYou attempt to enhance the program with yourself, but "
                                "make no progress.\r\n");
        break;
    }
  }
}

TEST_F(Battle, StatsInAFightStandOnTheirOwnScreenAndTheFightIsDrawnAgain) {
  WriteLevel(1, {MakeTarget("VIRUSCAN.EXE", 40, 5)});
  Script script({0, 0, 0, 0, 0, 0});
  Keys("SV A R");
  BattleMenu();
  const std::string sent = port_.Sent();
  size_t stats = sent.find("your virus, laid bare");
  ASSERT_NE(stats, std::string::npos);
  size_t clear = sent.find("\x1b[2J", stats);
  size_t fight = sent.find("You are currently infecting", stats);
  ASSERT_NE(fight, std::string::npos);
  EXPECT_LT(clear, fight) << "the fight drawn again on a cleared screen";
  size_t before = sent.rfind("You are currently infecting", stats);
  EXPECT_LT(sent.find("\x1b[2J", before), stats) << "the stats on a cleared screen";
}

// The abandon line turns red at the threshold of the virus's own level and
// stays white one byte above it and at a level outside 1..12.
TEST_F(Battle, AbandonLineIsRedAtTheLevelsThreshold) {
  const std::string kRed = SentAs("|12A|08>|04bandon this file");
  const std::string kWhite = SentAs("|15A|08>|07bandon this file");
  struct Case {
    int level;
    int32_t size;
    bool red;
  } cases[] = {{1, 10, true}, {1, 11, false}, {4, 100, true}, {4, 101, false},
               {12, 10000000, true}, {12, 10000001, false}, {0, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << ", " << c.size << " bytes");
    WriteLevel(c.level < 1 ? 1 : c.level, {MakeTarget("WATCHDOG.EXE", 40, 5)});
    player.stealth_level = static_cast<uint8_t>(c.level);
    player.size = c.size;
    player.max_size = c.size + 1000;  // the size is what counts, not the maximum
    ClearSent();
    Script script({0, 0, 0});  // the target, no encounter, the next pass's target
    Keys("SA R");
    BattleMenu();
    EXPECT_EQ(port_.input_pos, port_.input.size());
    const std::string sent = port_.Sent();
    EXPECT_NE(sent.find(c.red ? kRed : kWhite), std::string::npos);
    EXPECT_EQ(sent.find(c.red ? kWhite : kRed), std::string::npos);
  }
}

// At level 1 the rescue draws from 100 values and needs 0, so the 1 scripted here fails. The
// mutation level is cleared by a rescue that works, not by the attempt.
TEST_F(Battle, FailedRescueKills) {
  WriteLevel(1, {MakeTarget("VIRUSCAN.EXE", 40, 5)});
  player.size = 3;
  player.mutation = 1;
  Script script({0, 0, 0, 39, 1});  // the rescue draw misses
  Keys("SI ");
  BattleMenu();
  EXPECT_TRUE(player.dead);
  EXPECT_EQ(player.mutation, 1);
}

// The encounter number v is the draw plus 1, so 76 gives 77. Meeting a file costs a battle just as
// a fight does.
TEST_F(Battle, EncounterAtTheStartReplacesTheFight) {
  WriteLevel(1, {MakeTarget("TARGET.EXE", 40, 5)});
  // v = 77: PROTO.POD, opened, Random(30) is not 13: one pod.
  Script script({0, 76, 0, 0});
  Keys("S y R");
  BattleMenu();
  EXPECT_EQ(player.pods, 1);
  EXPECT_EQ(player.battles_left, 14);
  std::string screen = Screen();
  EXPECT_NE(screen.find("PROTO.POD"), std::string::npos);
  EXPECT_EQ(screen.find("You are currently infecting"), std::string::npos);
}

// The two draws are the target picks of two passes, one before S and one before R. The count is
// tested before anything is taken from it; it is 8 bits wide, so taking 1 from 0 would show 255.
TEST_F(Battle, NoBattlesLeft) {
  WriteLevel(1, {MakeTarget("TARGET.EXE", 40, 5)});
  player.battles_left = 0;
  Script script({0, 0});
  Keys("S R");
  BattleMenu();
  EXPECT_EQ(player.battles_left, 0);
  EXPECT_NE(Screen().find("Sorry, your all done for today!"), std::string::npos);
  EXPECT_EQ(scripted::asked.size(), 2u) << "no encounter roll, no exchange";
}

// V, M, M and R are each read by a pass of the menu that has drawn its own target, which gives
// four draws, each from the two targets on file. The first M opens the quiz and raises the battles
// from 3 to 4; the second finds quiz_today set and adds nothing.
TEST_F(Battle, EveryKeyDrawsANewTargetAndTheQuizOpensOnce) {
  WriteLevel(1, {MakeTarget("ONE.EXE", 40, 5), MakeTarget("TWO.EXE", 40, 5)});
  // passes after V, M, M and then R: five draws of Random(2).
  Script script({0, 1, 0, 1, 0});
  Keys("V M" "zvof\r" "great\r" " " "M" "R");
  player.battles_left = 3;
  BattleMenu();
  EXPECT_EQ(player.battles_left, 4) << "the quiz's reward, given once";
  EXPECT_EQ(player.quiz_today, 1) << "stored with the virus for the rest of the day";
  ASSERT_EQ(scripted::asked.size(), 4u);
  for (int32_t n : scripted::asked) EXPECT_EQ(n, 2);
}

// A size of 0 does not count as death by itself. The fight menu still runs once, a draw of 9 is
// the player's miss, and the fight then ends with the battle used but no rescue or death.
TEST_F(Battle, PlayerWithNoBytesGetsOnePassOfTheFightMenu) {
  WriteLevel(1, {MakeTarget("TARGET.EXE", 40, 5)});
  player.size = 0;
  Script script({0, 0, 9, 0});  // the player misses; the fight is over
  Keys("SI R");
  BattleMenu();
  EXPECT_FALSE(player.dead);
  EXPECT_EQ(player.battles_left, 14);
}

// The file holds record 0 alone, which does not count as a target. With nothing to choose from,
// the menu must leave before its first draw.
TEST_F(Battle, LevelWithoutTargetsSendsThePlayerBack) {
  WriteLevel(1, {});
  Script script({});
  Keys(" ");
  BattleMenu();
  EXPECT_NE(Screen().find("There are no files to infect at this level yet"), std::string::npos);
  EXPECT_TRUE(scripted::asked.empty());
}

TEST_F(Battle, MissingLevelFileIsAFatalErrorNamingIt) {
  player.stealth_level = 7;
  // EXPECT_EXIT runs the call in a child process, so the exit does not end the test run. The
  // pattern is matched against the child's standard error, and the escaped dot matches a real dot.
  EXPECT_EXIT(BattleMenu(), testing::ExitedWithCode(2), "level7\\.dat");
}

TEST_F(Battle, RecordCutShortBeforeItsFirstSaveFightsAtLevelOne) {
  // A new virus whose first visit ended without a save is stored with
  // level 0 until the next maintenance.
  player.stealth_level = 0;
  // With level 1's file the one written, finding its target on the screen shows that level 0 is
  // played as level 1.
  WriteLevel(1, {MakeTarget("FIRST.EXE", 30, 20)});
  // draw target 1, no encounter, escape, the next pass's draw.
  Script script({0, 0, 0});
  Keys("SA R");
  BattleMenu();
  EXPECT_NE(Screen().find("You are currently infecting: FIRST.EXE"), std::string::npos);
  EXPECT_EQ(player.battles_left, 14);
}

TEST_F(Battle, BattleScreenPutsTheCursorBetweenTheBrackets) {
  player.battles_left = 7;
  player.size = 1234;
  player.max_size = 99999;
  ShowBattleScreen();
  std::string sent = port_.Sent();
  int choice = BattleChoiceRow();
  std::string to_choice = "\x1b[" + std::to_string(choice) + ";23H";
  EXPECT_EQ(sent.substr(sent.size() - to_choice.size()), to_choice);
  std::vector<std::string> rows;
  std::string screen = Screen();
  size_t start = 0;
  while (start < screen.size()) {
    size_t end = screen.find("\r\n", start);
    if (end == std::string::npos) end = screen.size();
    rows.push_back(screen.substr(start, end - start));
    start = end + 2;
  }
  ASSERT_GE(rows.size(), 16u);
  EXPECT_NE(rows[3].find("You have 7  Battles Left Today"), std::string::npos);
  EXPECT_EQ(rows[choice - 1].find("[ ]"), 21u) << rows[choice - 1];
  EXPECT_NE(rows[choice + 1].find("You Have 1234         "), std::string::npos) << rows[choice + 1];
  EXPECT_NE(rows[choice + 2].find("of 99999 bytes        "), std::string::npos) << rows[choice + 2];
  // Each entry in the box on its row.
  for (const char* entry : {"S]can for files", "L]augh", "V]iew all", "R]eturn to the main"}) {
    int row = BattleEntryRow(entry[0]);
    ASSERT_GT(row, 0) << entry;
    EXPECT_EQ(rows[row - 1].find(entry), 3u) << rows[row - 1];
  }
  EXPECT_EQ(BattleEntryRow('M'), 0);
  EXPECT_EQ(screen.find("M]"), std::string::npos) << "the quiz key is not shown";
}

}  // namespace

namespace {

TEST_F(Battle, BattleScreenShowsEveryFieldWhole) {
  // The battle count is 8 bits and the sizes 32: every value of them shows
  // whole, and a short count is padded to two columns.
  struct Case {
    uint8_t battles;
    int32_t size, max_size;
    // The two size rows are 22 columns wide with their padding: 0 is followed by twelve blanks,
    // and -2147483648, the longest value, still leaves two.
    const char* count_row, *size_row, *max_row;
  } cases[] = {
      {0, 0, 64, "You have 0  Battles Left Today", "You Have 0            ", "of 64 bytes           "},
      {99, 64, 64, "You have 99 Battles Left Today", "You Have 64           ", "of 64 bytes           "},
      {134, 2147483647, 2147483647, "You have 134 Battles Left Today",
       "You Have 2147483647   ", "of 2147483647 bytes   "},
      {255, -2147483647 - 1, 2147483647, "You have 255 Battles Left Today",
       "You Have -2147483648  ", "of 2147483647 bytes   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count_row);
    // Without this, a row left from an earlier case could satisfy the search.
    ClearSent();
    player.battles_left = c.battles;
    player.size = c.size;
    player.max_size = c.max_size;
    ShowBattleScreen();
    std::string screen = Screen();
    EXPECT_NE(screen.find(std::string(c.count_row) + " "), std::string::npos) << screen;
    // The leading line end ties the text to the first column of its row.
    EXPECT_NE(screen.find(std::string("\r\n") + c.size_row), std::string::npos) << screen;
    EXPECT_NE(screen.find(std::string("\r\n") + c.max_row), std::string::npos) << screen;
  }
}

}  // namespace
