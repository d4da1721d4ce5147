#include "community/laugh.h"

#include <gtest/gtest.h>

namespace {

using Jokes = std::vector<std::string>;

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
