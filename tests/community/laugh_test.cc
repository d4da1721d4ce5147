/*
 * Checks the parser of the joke file and the visit to Laugh that uses it. The file's first line
 * holds a count that limits how many of the lines after it are jokes. Laugh draws one joke from
 * the generator, which the tests script, and brings the player's size up to the maximum. At full
 * size it does neither.
 */
#include "community/laugh.h"

#include <gtest/gtest.h>

#include "tests/combat/combat_fixture.h"

namespace {

using Jokes = std::vector<std::string>;

// In these cases a count that is zero, negative, absent or too large loses no joke. The list is
// shortened just where a usable count is smaller than the number of lines, as 2 is with three.
TEST(ParseJokes, CountLineSelectsTheJokes) {
  struct Case {
    const char* name;
    std::string file;
    Jokes jokes;
  } cases[] = {
      {"count then jokes", "2\r\nfirst\r\n|12second\r\nthird\r\n", {"first", "|12second"}},
      {"text after the count", "1 joke today\r\nonly\r\n", {"only"}},
      {"LF lines, no final line end", "2\nA\nB", {"A", "B"}},
      {"count past the lines present", "9\r\nA\r\nB\r\n", {"A", "B"}},
      {"count of zero", "0\r\nA\r\n", {"A"}},
      {"negative count", "-3\r\nA\r\nB\r\n", {"A", "B"}},
      {"no number", "jokes\r\nA\r\n", {"A"}},
      {"enormous count", "99999999999999999999\r\nA\r\n", {"A"}},
      {"count only", "5\r\n", {}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseJokes(c.file), c.jokes) << c.name;
}

TEST(ParseJokes, LongJokeIsCutToAStringsLength) {
  Jokes jokes = ParseJokes("1\r\n" + std::string(300, 'h') + "\r\n");
  ASSERT_EQ(jokes.size(), 1u);
  EXPECT_EQ(jokes[0], std::string(255, 'h'));
}

}  // namespace

namespace {

using combat_test::Visit;
using scripted::Script;

class Laughing : public Visit {};

TEST_F(Laughing, FullSizeFindsNothingFunny) {
  ReplaceFile(kLaughFile, "1\r\nA joke\r\n");
  // With an empty script a draw would still return 0, but it would be recorded in asked, where the
  // check below finds it.
  Script script({});
  Keys(" ");
  Laugh();
  EXPECT_EQ(Screen().rfind("You look around and just don't seem to find anything funny.\r\n", 0),
            0u);
  EXPECT_TRUE(scripted::asked.empty()) << "no joke is drawn";
  EXPECT_EQ(player.size, 100);
}

TEST_F(Laughing, JokeHealsToTheMaximum) {
  ReplaceFile(kLaughFile, "3\r\nFirst\r\n|12Second\r\nThird\r\n");
  for (int32_t size : {99, 0, -500}) {
    ClearSent();
    player.size = size;
    // The one draw, Random(3), gives 1: the second joke, counting from 0.
    Script script({1});
    Keys(" ");
    Laugh();
    EXPECT_EQ(scripted::asked, std::vector<int32_t>{3});
    EXPECT_EQ(player.size, 100);
    std::string screen = Screen();
    EXPECT_NE(screen.find("Your Joke is:\r\nSecond\r\n\r\n"
                          "Bwahahahahahahhaha!! Laughter is the best medicine!\r\n"
                          "You are now back to 100 bytes.\r\n"),
              std::string::npos)
        << screen;
  }
  // The output is cleared at the start of each round, so this looks at the last round's.
  EXPECT_NE(port_.Sent().find("Second"), std::string::npos);
  EXPECT_EQ(port_.Sent().find("|12"), std::string::npos) << "the joke's pipe codes take effect";
}

TEST_F(Laughing, NoJokeFileStillHeals) {
  player.size = 1;
  Keys(" ");
  // No joke file was written, so a fixed sentence has to stand in for the joke.
  Laugh();
  EXPECT_EQ(player.size, 100);
  EXPECT_NE(Screen().find("Nobody around knows a joke today"), std::string::npos);
}

}  // namespace
