// Growth through the sewers menu's A key, played through the real binary.
#include <gtest/gtest.h>

#include <ostream>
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

// A game of the caller's Gunk, of the given maximum size, and one riddle.
void GameWithGunk(GameDir& dir, int32_t max_size, int32_t size) {
  WriteMaintStamp(dir);
  Player gunk = KnownPlayer("Tester", "Gunk");
  gunk.max_size = max_size;
  gunk.size = size;
  WritePlayers(dir, {{1, gunk}});
  WriteOneRiddle(dir);
}

bool EnterSewers(Door& door) {
  if (!EnterAsKnownVirus(door)) return false;
  door.Send("S");
  return WaitForVisible(door, kSewersPrompt);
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
  GameWithGunk(dir, 300, 12);  // past the goals of levels 2 and 3
  Door door(dir);
  ASSERT_TRUE(EnterSewers(door));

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

// A visit that ends inside the riddle is stored as it stands: a riddle
// asked and not answered is the day's riddle used, and a right answer has
// raised the level before the pauses that tell it.
struct RiddleCut {
  const char* name;
  const char* answer;  // typed before the hang-up; empty: none
  const char* cut_at;  // the hang-up comes when this shows
  int level_after;
  bool riddle_used;
};

void PrintTo(const RiddleCut& cut, std::ostream* os) { *os << cut.name; }

class RiddleCutVisit : public ::testing::TestWithParam<RiddleCut> {};

TEST_P(RiddleCutVisit, HangUpKeepsWhatTheRiddleDecided) {
  const RiddleCut& cut = GetParam();
  GameDir dir;
  GameWithGunk(dir, 130, 64);
  {
    Door door(dir);
    ASSERT_TRUE(EnterSewers(door));
    door.Send("A");
    ASSERT_TRUE(PlayUntil(door, "Three letters:\r\n>", {{"[Press Any Key]", " "}}));
    if (*cut.answer) {
      door.Send(std::string(cut.answer) + "\r");
      ASSERT_TRUE(PlayUntil(door, cut.cut_at, {{"[Press Any Key]", " "}}));
    }
    door.Hangup();
    EXPECT_EQ(door.WaitExit(), 0);
  }
  std::vector<Player> records = ReadPlayers(dir);
  ASSERT_GT(records.size(), 1u);
  EXPECT_EQ(records[1].stealth_level, cut.level_after);
  EXPECT_EQ(records[1].riddle_today, cut.riddle_used ? 1 : 0);
  EXPECT_EQ(dir.Read("zelvina.nws").find("made it to level 2") != std::string::npos,
            cut.level_after == 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, RiddleCutVisit,
    ::testing::Values(RiddleCut{"AtTheAnswer", "", "", 1, true},
                      RiddleCut{"AfterTheRightAnswer", "cat", "[Press Any Key]", 2, false},
                      RiddleCut{"AtYouGotIt", "cat", "Zelvina smiles upon thee!", 2, false},
                      RiddleCut{"AfterAWrongAnswer", "dog", "[Press Any Key]", 1, true}),
    [](const ::testing::TestParamInfo<RiddleCut>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
