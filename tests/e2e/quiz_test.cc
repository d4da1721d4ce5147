// The hidden quiz of the battle menu through the real binary: it opens once
// a day per virus, whatever the number of visits, and again the next day.
// The days are moved with libfaketime.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/e2e/harness_visit.h"

namespace e2e {
namespace {

const Player* Stored(const std::vector<Player>& records, const std::string& handle) {
  for (size_t slot = 1; slot < records.size(); ++slot)
    if (!records[slot].slot_free && records[slot].handle.Get() == handle) return &records[slot];
  return nullptr;
}

// One visit on the given fake day: into the battle menu, M, and the right
// answers when the quiz opens; then M once more, and out through the quit.
// Returns whether the quiz opened in this visit.
bool VisitAndTryTheQuiz(GameDir& dir, const std::string& day) {
  DoorOptions options;
  options.faketime = "@" + day + " 10:00:00";
  Door door(dir, options);
  EXPECT_TRUE(EnterAsKnownVirus(door)) << VisibleText(door.Output());
  door.Send("B");
  EXPECT_TRUE(WaitForVisible(door, "Choice: [ ]")) << VisibleText(door.Output());
  size_t before = door.Output().size();
  door.Send("M");
  // The quiz's questions, or the battle screen drawn again at once.
  EXPECT_TRUE(PlayUntil(door, "Choice: [ ]", {{"What does M stand for? ", "zvof\r"},
                                              {"What do we think of Zvof? ", "great\r"},
                                              {"[Press Any Key]", " "}}));
  bool opened = VisibleText(door.Output().substr(before)).find("M????") != std::string::npos;
  before = door.Output().size();
  door.Send("M");
  EXPECT_TRUE(WaitForVisible(door, "Choice: [ ]"));
  EXPECT_EQ(VisibleText(door.Output().substr(before)).find("M????"), std::string::npos)
      << "a second M in the same visit";
  door.Send("R");
  EXPECT_TRUE(WaitForVisible(door, kMainMenuPrompt));
  door.Send("Q");
  PlayUntil(door, "\x01 never shown", {{"[Press Any Key]", " "}});
  EXPECT_EQ(door.WaitExit(10000), 0);
  return opened;
}

TEST(QuizVisit, OpensOnceADayAcrossVisitsAndAgainTheNextDay) {
  GameDir dir;
  dir.InstallShippedData();
  WriteMaintStamp(dir, 22, 12);
  WritePlayers(dir, {{1, KnownPlayer("Tester", "Gunk", 'M', 22, 12, 2026)}});

  EXPECT_TRUE(VisitAndTryTheQuiz(dir, "2026-12-22"));
  const Player* gunk = Stored(ReadPlayers(dir), "TESTER");
  ASSERT_NE(gunk, nullptr);
  EXPECT_EQ(gunk->battles_left, 16) << "the reward of one quiz";
  EXPECT_EQ(gunk->quiz_today, 1);

  EXPECT_FALSE(VisitAndTryTheQuiz(dir, "2026-12-22")) << "a second visit of the same day";
  gunk = Stored(ReadPlayers(dir), "TESTER");
  ASSERT_NE(gunk, nullptr);
  EXPECT_EQ(gunk->battles_left, 16);

  // The next day's pass refills the battles and opens the quiz again.
  EXPECT_TRUE(VisitAndTryTheQuiz(dir, "2026-12-23"));
  gunk = Stored(ReadPlayers(dir), "TESTER");
  ASSERT_NE(gunk, nullptr);
  EXPECT_EQ(gunk->battles_left, 16);
}

}  // namespace
}  // namespace e2e
