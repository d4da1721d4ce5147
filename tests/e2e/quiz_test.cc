// The hidden quiz of the battle menu through the real binary: it opens once
// a day per virus, whatever the number of visits, and again the next day.
// The days are moved with libfaketime.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/e2e/harness_visit.h"

namespace e2e {
namespace {

// A copy, not a pointer: the records read are gone after the statement.
std::optional<Player> Stored(const std::vector<Player>& records, const std::string& handle) {
  for (size_t slot = 1; slot < records.size(); ++slot)
    if (!records[slot].slot_free && records[slot].handle.Get() == handle) return records[slot];
  return std::nullopt;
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
  std::optional<Player> gunk = Stored(ReadPlayers(dir), "TESTER");
  ASSERT_TRUE(gunk);
  EXPECT_EQ(gunk->battles_left, 16) << "the reward of one quiz";
  EXPECT_EQ(gunk->quiz_today, 1);

  EXPECT_FALSE(VisitAndTryTheQuiz(dir, "2026-12-22")) << "a second visit of the same day";
  gunk = Stored(ReadPlayers(dir), "TESTER");
  ASSERT_TRUE(gunk);
  EXPECT_EQ(gunk->battles_left, 16);

  // The next day's pass refills the battles and opens the quiz again.
  EXPECT_TRUE(VisitAndTryTheQuiz(dir, "2026-12-23"));
  gunk = Stored(ReadPlayers(dir), "TESTER");
  ASSERT_TRUE(gunk);
  EXPECT_EQ(gunk->battles_left, 16);
}

// A visit that ends inside the quiz stores the virus as it stands: the
// quiz counts as used from the moment it opens, so a hang-up at its last
// pause keeps the one reward and no second visit of the day reopens it.
struct QuizCut {
  const char* name;
  std::vector<Answer> answers;  // played from the first question on
  const char* cut_at;           // the hang-up comes when this shows
  int battles_after;
};

void PrintTo(const QuizCut& cut, std::ostream* os) { *os << cut.name; }

class QuizCutVisit : public ::testing::TestWithParam<QuizCut> {};

TEST_P(QuizCutVisit, HangUpInsideTheQuizStillClosesItForTheDay) {
  const QuizCut& cut = GetParam();
  GameDir dir;
  dir.InstallShippedData();
  WriteMaintStamp(dir, 22, 12);
  WritePlayers(dir, {{1, KnownPlayer("Tester", "Gunk", 'M', 22, 12, 2026)}});
  {
    DoorOptions options;
    options.faketime = "@2026-12-22 10:00:00";
    Door door(dir, options);
    ASSERT_TRUE(EnterAsKnownVirus(door)) << VisibleText(door.Output());
    door.Send("B");
    ASSERT_TRUE(WaitForVisible(door, "Choice: [ ]"));
    door.Send("M");
    ASSERT_TRUE(PlayUntil(door, cut.cut_at, cut.answers)) << VisibleText(door.Output());
    door.Hangup();
    EXPECT_EQ(door.WaitExit(), 0);
  }
  std::optional<Player> gunk = Stored(ReadPlayers(dir), "TESTER");
  ASSERT_TRUE(gunk);
  EXPECT_EQ(gunk->quiz_today, 1);
  EXPECT_EQ(gunk->battles_left, cut.battles_after);

  EXPECT_FALSE(VisitAndTryTheQuiz(dir, "2026-12-22")) << "the quiz opened again the same day";
  gunk = Stored(ReadPlayers(dir), "TESTER");
  ASSERT_TRUE(gunk);
  EXPECT_EQ(gunk->battles_left, cut.battles_after);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, QuizCutVisit,
    ::testing::Values(
        QuizCut{"AtTheFirstQuestion", {}, "What does M stand for? ", 15},
        QuizCut{"AtTheLastPause",
                {{"What does M stand for? ", "zvof\r"}, {"What do we think of Zvof? ", "great\r"}},
                "Correct!",
                16}),
    [](const ::testing::TestParamInfo<QuizCut>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
