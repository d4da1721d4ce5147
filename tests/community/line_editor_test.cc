#include "community/line_editor.h"

#include <gtest/gtest.h>

namespace {

TEST(MailLineWrap, BreaksOnlyAtASpaceAfterColumnSixty) {
  const std::string sixty(60, 'a');
  struct Case {
    std::string line;  // 73 characters
    std::string kept, carried;
  } cases[] = {
      // Space in column 61: the word after it moves on.
      {sixty + " " + std::string(12, 'b'), sixty, std::string(12, 'b')},
      // Space in column 60 exactly: not after 60, nothing moves.
      {std::string(59, 'a') + " " + std::string(13, 'b'),
       std::string(59, 'a') + " " + std::string(13, 'b'), ""},
      // The last of several spaces decides.
      {"one two " + std::string(60, 'c') + " four", "one two " + std::string(60, 'c'), "four"},
      // No space at all.
      {std::string(73, 'z'), std::string(73, 'z'), ""},
      // Space in the last column: the line is cut before it, nothing carried.
      {std::string(72, 'y') + " ", std::string(72, 'y'), ""},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.line.size(), 73u);
    LineBreak cut = BreakFullLine(c.line);
    EXPECT_EQ(cut.line, c.kept) << c.line;
    EXPECT_EQ(cut.carry, c.carried) << c.line;
  }
}

}  // namespace
