#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "tools/cp437_text.h"

namespace {

// Whatever bytes an installed file holds, its source form converts back to
// exactly those bytes.
TEST(Cp437Text, EveryByteSurvivesTheSourceForm) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string back;
  int64_t column = 0;
  ASSERT_TRUE(SourceToCp437(Cp437ToSource(all), back, column)) << column;
  EXPECT_EQ(back, all);
  // Line ends and tabs stay as they are, so text files keep their lines.
  EXPECT_EQ(Cp437ToSource("a\tb\r\n"), "a\tb\r\n");
  EXPECT_EQ(Cp437ToSource("\xB0\xDB\xAE"), "\xE2\x96\x91\xE2\x96\x88\xC2\xAB");
}

TEST(Cp437Text, NamesTheColumnOfTheFirstCharacterItCannotHold) {
  struct Case { const char* utf8; int column; };
  for (const Case& c : {Case{"ok \xE2\x82\xAC", 4},          // euro sign
                        Case{"\xC2\xAB\xE6\x97\xA5", 2},      // a CJK character
                        Case{"ab\xC3", 3},                     // cut-off sequence
                        Case{"\xFF", 1},                       // not UTF-8 at all
                        Case{"\xEF\xBF\xBD", 1}}) {            // the replacement character
    std::string out;
    int64_t column = 0;
    EXPECT_FALSE(SourceToCp437(c.utf8, out, column)) << c.utf8;
    EXPECT_EQ(column, c.column) << c.utf8;
  }
}

}  // namespace
