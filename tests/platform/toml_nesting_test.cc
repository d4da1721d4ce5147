#include "platform/toml_nesting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/platform/zero_pages.h"

namespace {

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct Case {
  std::string text;
  bool within;
  int line, column;  // of the fault
};

// Each text judged by the check, with the fault's place when it fails.
void ExpectEach(const std::vector<Case>& cases,
                bool (*within)(std::string_view, TomlNestingFault*)) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    TomlNestingFault fault;
    EXPECT_EQ(within(c.text, &fault), c.within);
    if (!c.within) {
      EXPECT_EQ(fault.line, c.line);
      EXPECT_EQ(fault.column, c.column);
    }
  }
}

// What counts as nesting and what does not: brackets in strings and
// comments are text; closing brackets give the levels back.
TEST(TomlNesting, CountsOnlyTheBracketsOfValues) {
  const std::vector<Case> cases = {
      {"a = " + Repeat("[", 32) + Repeat("]", 32) + "\n", true, 0, 0},
      {"a = " + Repeat("[", 33) + "\n", false, 1, 37},
      {"x = 1\ny = " + Repeat("{ a = ", 33) + "1", false, 2, 5 + 32 * 6},
      {"a = [" + Repeat("[1], ", 200) + "]\n", true, 0, 0},  // wide, not deep
      {"[[link]]\naddress = '2:1/1'\n", true, 0, 0},
      {"a = \"" + Repeat("[", 100) + "\"\n", true, 0, 0},
      {"a = \"\\\"" + Repeat("[", 100) + "\"\n", true, 0, 0},  // an escaped quote stays inside
      {"a = '" + Repeat("[", 100) + "'\n", true, 0, 0},
      {"a = \"\"\"\n" + Repeat("[", 100) + "\n\"\"\"\n", true, 0, 0},
      {"a = '''" + Repeat("{", 100) + "'''\n", true, 0, 0},
      {"# " + Repeat("[", 100) + "\na = 1\n", true, 0, 0},
      {"a = '\xC3\xA9' # \n b = " + Repeat("[", 40), false, 2, 6 + 32},
      {"a = 'unclosed\nb = " + Repeat("[", 40), false, 2, 5 + 32},
  };
  ExpectEach(cases, TomlNestingWithin);
}

// A dotted key is counted part by part, blanks around the dots allowed;
// the dots of numbers, strings and comments are no key's. toml11 takes
// time growing with the square of the parts: 32,000 took seconds.
TEST(TomlDottedKeys, CountsThePartsOfOneKey) {
  const std::vector<Case> cases = {  // the fault: where the longest key begins
      {"a" + Repeat(".a", 7) + " = 1\n", true, 0, 0},
      {"a" + Repeat(".a", 8) + " = 1\n", false, 1, 1},
      {"x = 1\n  a . \"b\" . 'c'" + Repeat(" . d", 6) + " = 1\n", false, 2, 3},
      {"[a" + Repeat(".b", 8) + "]\n", false, 1, 2},
      {"a" + Repeat(".a", 32000) + " = 1\n", false, 1, 1},
      {"a.b = 1.5\nc.d = 3.25e2\n", true, 0, 0},
      {"v = \"" + Repeat("a.", 100) + "\"\n", true, 0, 0},
      {"# " + Repeat("a.", 100) + "\nb = 1\n", true, 0, 0},
      {"a = [" + Repeat("1.5, ", 100) + "]\n", true, 0, 0},
  };
  ExpectEach(cases, TomlDottedKeysWithin);
}

TEST(TomlNesting, FaultTextNamesTheBound) {
  EXPECT_EQ(TomlNestingFaultText(), "arrays or inline tables nested deeper than 32");
  EXPECT_EQ(TomlDottedKeyFaultText(), "a dotted key of more than 8 parts");
}

// The column of a fault after more than 2^31 characters on its line is
// counted in full, not wrapped round.
TEST(TomlNesting, ALineLongerThan2To31CharactersKeepsItsColumn) {
  const size_t before = (size_t{1} << 31) + 5;
  const std::string deep = Repeat("[", 33);
  ZeroPages pages(before + deep.size());
  ASSERT_TRUE(pages.mapped());
  deep.copy(pages.data() + before, deep.size());
  TomlNestingFault fault;
  EXPECT_FALSE(TomlNestingWithin(pages.text(), &fault));
  EXPECT_EQ(fault.line, 1);
  EXPECT_EQ(fault.column, static_cast<int64_t>(before) + 33);
}

}  // namespace
