/*
 * Checks which lines of a text belong to a named section, then how such a section is paged to the
 * caller. The first test calls SectionLines alone; the second reads a game file and answers the
 * pauses through a fake prompt that counts its calls. Port output builds up, so it is cleared
 * before a run and flushed before it is read.
 */
#include <gtest/gtest.h>

#include "records/text_section.h"
#include "tests/records/game_dir_fixture.h"

TEST(TextSections, SectionLinesAreFoundByExactName) {
  struct Case {
    const char* what;
    std::string text, name;
    bool found;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"last section, no final line end", "intro\r\n@A\r\na1\r\n@TELLDEAD\r\nyou died\r\nsorry",
       "TELLDEAD", true, {"you died", "sorry"}},
      {"ends at any @ line", "@TELLDEAD\r\none\r\n@unknown\r\ntwo\r\n", "TELLDEAD", true, {"one"}},
      {"header then header", "@TELLDEAD\r\n@NEXT\r\nx\r\n", "TELLDEAD", true, {}},
      {"lower-case header does not match", "@telldead\r\nx\r\n", "TELLDEAD", false, {}},
      {"header with more after the name", "@TELLDEAD now\r\nx\r\n", "TELLDEAD", false, {}},
      {"LF lines and empty lines kept", "@S\nfirst\n\nthird\n", "S", true, {"first", "", "third"}},
      {"long line cut", "@S\r\n" + std::string(300, 'y') + "\r\n", "S", true,
       {std::string(255, 'y')}},
  };
  for (const Case& c : cases) {
    bool found = false;
    EXPECT_EQ(SectionLines(c.text, c.name, found), c.lines) << c.what;
    // An empty list alone can't tell a missing section from a header with nothing under it, so
    // found is checked as well.
    EXPECT_EQ(found, c.found) << c.what;
  }
}

using TextSectionTest = GameDirTest;

namespace {
int more_calls = 0;
int more_answer = 1;
int FakeMore() {
  ++more_calls;
  return more_answer;
}
}  // namespace

TEST_F(TextSectionTest, PagesWithTheMorePromptHook) {
  std::string text = "@LONG\r\n";
  for (int i = 1; i <= 60; ++i) text += "line " + std::to_string(i) + "\r\n";
  ReplaceFile("zel-scr.3", text);
  hooks.more_prompt = FakeMore;
  struct Case {
    int answer, calls;
    const char* last_shown;
    const char* not_shown;
  };
  // Page length 24: a pause after every 23 lines.
  const Case cases[] = {{1, 2, "line 60", nullptr}, {2, 1, "line 23", "line 24"}, {3, 1, "line 60", nullptr}};
  for (const Case& c : cases) {
    more_calls = 0;
    more_answer = c.answer;
    port.output.clear();
    ShowTextSection(3, "LONG");
    FlushOutput();
    EXPECT_EQ(more_calls, c.calls) << c.answer;
    EXPECT_NE(Visible().find(c.last_shown), std::string::npos) << c.answer;
    if (c.not_shown) { EXPECT_EQ(Visible().find(c.not_shown), std::string::npos); }
  }
  // A drop file without a page length: the whole section, no prompt.
  caller.page_length = 0;
  more_calls = 0;
  port.output.clear();
  ShowTextSection(3, "LONG");
  FlushOutput();
  EXPECT_EQ(more_calls, 0);
  EXPECT_NE(Visible().find("line 60"), std::string::npos);
  caller.page_length = 24;
  port.output.clear();
  ShowTextSection(9, "LONG");  // no such file
  ShowTextSection(3, "NONE");  // no such section
  FlushOutput();
  EXPECT_EQ(port.output, "");
}
