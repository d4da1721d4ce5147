#include "platform/toml_nesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// What counts as nesting and what does not: brackets in strings and
// comments are text; closing brackets give the levels back.
TEST(TomlNesting, CountsOnlyTheBracketsOfValues) {
  struct Case {
    std::string text;
    bool within;
    int line, column;  // of the fault
  };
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    TomlNestingFault fault;
    EXPECT_EQ(TomlNestingWithin(c.text, &fault), c.within);
    if (!c.within) {
      EXPECT_EQ(fault.line, c.line);
      EXPECT_EQ(fault.column, c.column);
    }
  }
}

TEST(TomlNesting, FaultTextNamesTheBound) {
  EXPECT_EQ(TomlNestingFaultText(), "arrays or inline tables nested deeper than 32");
}

}  // namespace
