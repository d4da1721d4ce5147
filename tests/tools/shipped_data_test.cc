// The shipped game data as the game itself reads it: through the game's own
// readers of the level tables, the riddles and the jokes.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "combat/growth.h"
#include "combat/level_file.h"
#include "community/laugh.h"
#include "door/door.h"
#include "tests/tools/tools_fixture.h"
#include "tools/data_dir.h"

namespace {

class ShippedData : public testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::string> messages;
    ASSERT_TRUE(CompileDirectory(tools_test::DataDir(), game.path(), messages))
        << (messages.empty() ? "" : messages[0]);
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(game.path().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(previous), 0); }

  TempGameDir game;
  char previous[4096];
};

TEST_F(ShippedData, EveryLevelHoldsTwelveOrMoreTargetsThatGrowWithTheLevel) {
  int64_t previous_strongest = 0;
  for (int level = 1; level <= 12; ++level) {
    int32_t count = CountTargets(level);
    ASSERT_GE(count, 12) << "level " << level;
    int64_t weakest = INT64_MAX, strongest = 0;
    for (int32_t i = 1; i <= count; ++i) {
      Target t;
      ASSERT_TRUE(ReadTarget(level, i, t));
      EXPECT_FALSE(t.name.Get().empty());
      EXPECT_FALSE(t.defeat_line.Get().empty()) << t.name.Get();
      EXPECT_FALSE(t.victory_line.Get().empty()) << t.name.Get();
      EXPECT_GT(t.reward_bytes, 0) << t.name.Get();
      weakest = std::min<int64_t>(weakest, t.bytes);
      strongest = std::max<int64_t>(strongest, t.bytes);
    }
    // A virus that has just entered the level can beat its weakest target,
    // and the strongest ones of a level outgrow those of the level below.
    EXPECT_LT(weakest, goal_table[level - 1].size / 2) << "level " << level;
    EXPECT_GT(strongest, previous_strongest) << "level " << level;
    previous_strongest = strongest;
  }
}

TEST_F(ShippedData, RiddlesCanBeAnsweredByTyping) {
  int count = CountRiddles();
  ASSERT_GE(count, 40);
  for (int i = 1; i <= count; ++i) {
    Riddle r;
    ASSERT_TRUE(ReadRiddle(i, r));
    EXPECT_GE(r.question[0].Get().size(), 2u) << i;
    std::string answer = r.answer.Get();
    ASSERT_FALSE(answer.empty()) << i;
    EXPECT_EQ(answer.find(' '), std::string::npos) << "one word: " << answer;
    EXPECT_FALSE(r.prompt_line.Get().empty()) << i;
  }
}

TEST_F(ShippedData, EveryRiddleTellsTheLengthOfItsOneAnswer) {
  // The caller may type only as many characters as the answer has, and a
  // wrong answer costs the day's riddle: the prompt says how many letters
  // to type, and no answer gives itself away in its own question.
  int count = CountRiddles();
  std::vector<std::string> answers;
  for (int i = 1; i <= count; ++i) {
    Riddle r;
    ASSERT_TRUE(ReadRiddle(i, r));
    std::string answer = r.answer.Get();
    SCOPED_TRACE(answer);
    EXPECT_TRUE(std::all_of(answer.begin(), answer.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        << "upper-case letters only";
    std::string letters = "(" + std::to_string(answer.size()) + (answer.size() == 1 ? " letter)" : " letters)");
    EXPECT_NE(r.prompt_line.Get().find(letters), std::string::npos) << r.prompt_line.Get();
    for (const auto& line : r.question) {
      std::string upper = line.Get();
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (answer.size() > 1) {
        EXPECT_EQ(upper.find(answer), std::string::npos) << line.Get();
      }
    }
    answers.push_back(answer);
  }
  std::sort(answers.begin(), answers.end());
  EXPECT_EQ(std::adjacent_find(answers.begin(), answers.end()), answers.end()) << "an answer used twice";
}

TEST_F(ShippedData, EveryJokeFitsTheScreenAndHasAPunchline) {
  for (const std::string& joke : ParseJokes(game.Read("laugh.dat"))) {
    SCOPED_TRACE(joke);
    // Shown as "|13" and the joke from column 1.
    for (int width : ShownLineWidths("|13" + joke)) EXPECT_LE(width, 79);
    // A setup and then a punchline: on a line of its own, or after the
    // setup's question mark, full stop or colon.
    size_t end = joke.find("|CR");
    if (end == std::string::npos) end = joke.find_first_of("?.:!");
    EXPECT_TRUE(end != std::string::npos && end + 4 < joke.size()) << "no punchline after the setup";
  }
}

TEST_F(ShippedData, JokesAndTheDeadTextAreThere) {
  std::string laugh = game.Read("laugh.dat");
  std::vector<std::string> jokes = ParseJokes(laugh);
  EXPECT_GE(jokes.size(), 50u);
  EXPECT_EQ(laugh.substr(0, laugh.find("\r\n")), std::to_string(jokes.size()));
  for (const std::string& joke : jokes) EXPECT_FALSE(joke.empty());

  std::string sections = game.Read("zel-scr.1");
  size_t header = sections.find("\r\n@TELLDEAD\r\n");
  ASSERT_NE(header, std::string::npos);
  EXPECT_NE(sections.substr(header + 12, 40).find_first_not_of("\r\n"), std::string::npos);

  std::string instructions = game.Read("instruct.doc");
  EXPECT_NE(instructions.find("\x1b[0;1;33m"), std::string::npos);  // in colour
  EXPECT_EQ(instructions.find('\n'), instructions.find("\r\n") + 1);  // CR LF lines
}

}  // namespace
