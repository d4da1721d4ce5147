// Growth through the sewers menu's A key, played through the real binary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/riddle.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/harness_visit.h"

namespace e2e {
namespace {

constexpr char kSewersPrompt[] = "[Sewers]";

void WriteOneRiddle(GameDir& dir) {
  Riddle records[2] = {};
  records[1].question[0].Set("I purr, I nap, I have nine lives.");
  records[1].question[1].Set("What am I?");
  records[1].prompt_line.Set("Three letters:");
  records[1].answer.Set("cat");
  dir.Write("riddles.dat", EncodeRiddle(records[0]) + EncodeRiddle(records[1]));
}

// Asks for growth and answers the riddle; waits for the reply.
bool TakeRiddle(Door& door, const std::string& answer, const std::string& reply) {
  door.Send("A");
  if (!WaitForVisible(door, "riddle for her.")) return false;
  if (!WaitForVisible(door, "[Press Any Key]")) return false;
  door.Send(" ");
  if (!WaitForVisible(door, "What am I?\r\n\r\n Three letters:\r\n>")) return false;
  door.Send(answer + "\r");
  return PlayUntil(door, reply, {{"[Press Any Key]", " "}});
}

TEST(GrowthVisit, RightThenWrongRiddleOnTheSameDay) {
  GameDir dir;
  WriteMaintStamp(dir);
  Player gunk = KnownPlayer("Tester", "Gunk");
  gunk.max_size = 300;  // past the goals of levels 2 and 3
  gunk.size = 12;
  WritePlayers(dir, {{1, gunk}});
  WriteOneRiddle(dir);
  Door door(dir);
  ASSERT_TRUE(EnterAsKnownVirus(door));
  door.Send("S");
  ASSERT_TRUE(WaitForVisible(door, kSewersPrompt));

  ASSERT_TRUE(TakeRiddle(door, "CAT", "Your Stealth will be increased to the second level!"));
  ASSERT_TRUE(PlayUntil(door, kSewersPrompt, {{"[Press Any Key]", " "}}));
  ASSERT_TRUE(TakeRiddle(door, "dog", "Sorry, That was not the correct answer."));
  ASSERT_TRUE(PlayUntil(door, kSewersPrompt, {{"[Press Any Key]", " "}}));
  door.Send("A");
  ASSERT_TRUE(WaitForVisible(door, "Sorry, Only one riddle a day!"));
  ASSERT_TRUE(PlayUntil(door, kSewersPrompt, {{"[Press Any Key]", " "}}));

  door.Send("R");
  ASSERT_TRUE(WaitForVisible(door, kMainMenuPrompt));
  door.Send("Q");
  PlayUntil(door, "\x01 never shown", {{"[Press Any Key]", " "}});
  EXPECT_EQ(door.WaitExit(10000), 0);

  std::vector<Player> records = ReadPlayers(dir);
  const Player* stored = nullptr;
  for (size_t slot = 1; slot < records.size(); ++slot)
    if (!records[slot].slot_free && records[slot].handle.Get() == "TESTER") stored = &records[slot];
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->stealth_level, 2);
  EXPECT_TRUE(stored->riddle_today);
  EXPECT_EQ(stored->attacks_left, 2);
  EXPECT_NE(dir.Read("zelvina.nws").find("|15Gunk |05made it to level 2 today|15!\r\n\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace e2e
