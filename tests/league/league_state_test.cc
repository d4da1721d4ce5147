#include "league/league_state.h"

#include <gtest/gtest.h>

namespace {

TEST(SplitLeagueAddress, SplitsAtTheLastAt) {
  struct Case {
    const char* text;
    bool ok;
    const char* name;
    const char* board;
  };
  const Case cases[] = {
      {"Bravo@Board B", true, "Bravo", "Board B"},
      {"a@b@Board B", true, "a@b", "Board B"},
      {"Bravo", false, "", ""},
      {"@Board B", false, "", ""},
      {"Bravo@", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    std::string name, board;
    EXPECT_EQ(SplitLeagueAddress(c.text, &name, &board), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(name, c.name) << c.text;
      EXPECT_EQ(board, c.board) << c.text;
    }
  }
}

}  // namespace
