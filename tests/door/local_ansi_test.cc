/*
 * Runs bytes through the local ANSI interpreter and checks what they do to the shared screen
 * model: its cells, its cursor and its current attribute. Each test first calls FreshScreen,
 * because both the screen and the interpreter's own memory outlive a test. Put then feeds the
 * bytes singly, as the interpreter takes them. The table holds one sequence or rule per case, and
 * the tests after it cover what needs several steps, such as a reset in the middle of a sequence.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "door/local_console.h"

namespace {

// A visit's screen: window rows 1-24, light grey on black, cursor home.
void FreshScreen() {
  // The new model replaces the screen as a whole, and the window must be set before it is cleared.
  // LocalAnsiReset is needed as well, since bold, blink, the saved position and a half-read
  // sequence aren't part of the screen.
  screen = ScreenModel();
  ConsoleSetWindow(1, 24);
  ConsoleClearWindow();
  LocalAnsiReset();
}

void Put(std::string_view bytes) {
  for (char c : bytes) LocalAnsiPut(c);
}

// A case states just what it is about, with -1 or 0 for the rest. Columns and rows count from 1,
// so 0 can't be a real position.
struct AnsiCase {
  const char* name;
  std::string setup;   // fed first (moves the cursor, say)
  std::string input;
  int attribute;       // expected attribute, -1: not checked
  int column, row;     // expected cursor, 0: not checked
  int text_row;        // a row whose text is checked, 0: none
  std::string text;    // the start of that row
};

// Test names and failures show the case by name, not as raw bytes.
void PrintTo(const AnsiCase& c, std::ostream* os) { *os << c.name; }


class LocalAnsiTable : public ::testing::TestWithParam<AnsiCase> {};

TEST_P(LocalAnsiTable, DrawsAsExpected) {
  const AnsiCase& c = GetParam();
  FreshScreen();
  // Goes through the same interpreter without a reset before the input, so a position saved in the
  // setup is there for the input to restore.
  Put(c.setup);
  Put(c.input);
  if (c.attribute >= 0) {
    EXPECT_EQ(screen.attribute, c.attribute) << std::hex << int(screen.attribute);
  }
  // The column alone decides whether the cursor is checked, so a case that gives a row must give a
  // column too.
  if (c.column) {
    EXPECT_EQ(screen.cursor_column, c.column);
    EXPECT_EQ(screen.cursor_row, c.row);
  }
  if (c.text_row) {
    // Compares just as many characters as the case gives. A trailing space in the expected text is
    // therefore a check that the cell after it is blank.
    EXPECT_EQ(ConsoleRowText(c.text_row).substr(0, c.text.size()), c.text);
  }
}

const std::string kEsc = "\x1b";
// With these after "ESC [", the final letter falls in the twentieth place, one more than the
// interpreter still carries out.
const std::string k19Semicolons(19, ';');

// An attribute has the text colour in its low four bits, 8 of which is bold, then the background,
// then blink as 0x80. ANSI and PC number the colours differently: ESC[1;33m is brown, PC colour 6,
// plus 8 for bold, giving 0x0E, and ESC[44m is blue, PC colour 1, giving 0x17 behind light grey.
// Cursor moves that would leave the window aren't shortened to its edge but not made at all. In
// LongSequenceRestDrawnAsText, 20 of the 25 bytes are swallowed and the last five drawn, which
// leaves the cursor in column 6.
INSTANTIATE_TEST_SUITE_P(
    Sequences, LocalAnsiTable,
    ::testing::Values(
        AnsiCase{"BoldBrown", "", kEsc + "[1;33m", 0x0E, 1, 1, 0, ""},
        AnsiCase{"BoldStaysForLaterColours", "", kEsc + "[1;33m" + kEsc + "[31m",
                 0x0C, 1, 1, 0, ""},
        AnsiCase{"BlackOnLightGrey", "", kEsc + "[0;30m" + kEsc + "[47m", 0x70,
                 1, 1, 0, ""},
        AnsiCase{"MissingParameterIsOne", "", kEsc + "[m", 0x0F, 1, 1, 0, ""},
        AnsiCase{"BackgroundInPcOrder", "", kEsc + "[44m", 0x17, 1, 1, 0, ""},
        AnsiCase{"ResetUndoesAll", "", kEsc + "[1;5;31;46m" + kEsc + "[0m",
                 0x07, 1, 1, 0, ""},
        AnsiCase{"BlinkThenColourKeepsBlink", "", kEsc + "[5m" + kEsc + "[31m",
                 0x84, 1, 1, 0, ""},
        // Set foreground clears the blink bit for values up to 15.
        AnsiCase{"BoldAfterBlinkClearsBlinkBit", "", kEsc + "[5;1m", 0x0F, 1, 1,
                 0, ""},
        AnsiCase{"UnboldDims", "", kEsc + "[1;32m" + kEsc + "[2m", 0x02, 1, 1, 0,
                 ""},
        AnsiCase{"UnboldLeavesDarkGrey", "", kEsc + "[1;30m" + kEsc + "[2m",
                 0x08, 1, 1, 0, ""},
        AnsiCase{"IgnoredAttributes", "", kEsc + "[3;4;7;8;99m", 0x07, 1, 1, 0,
                 ""},
        AnsiCase{"GotoThirdDigitIgnored", "", kEsc + "[100;5H", -1, 5, 10, 0, ""},
        AnsiCase{"GotoWithF", "", kEsc + "[7;30f", -1, 30, 7, 0, ""},
        AnsiCase{"GotoMissingRowIsOne", "", kEsc + "[;5H", -1, 5, 1, 0, ""},
        AnsiCase{"GotoHome", kEsc + "[9;9H", kEsc + "[H", -1, 1, 1, 0, ""},
        AnsiCase{"GotoStatusRowIgnored", kEsc + "[3;3H", kEsc + "[25;1H", -1, 3,
                 3, 0, ""},
        AnsiCase{"GotoColumn81Ignored", kEsc + "[3;3H", kEsc + "[4;81H", -1, 3,
                 3, 0, ""},
        AnsiCase{"UpPastTopNotMade", kEsc + "[3;1H", kEsc + "[5A", -1, 1, 3, 0,
                 ""},
        AnsiCase{"UpWithinWindow", kEsc + "[3;1H", kEsc + "[2A", -1, 1, 1, 0, ""},
        AnsiCase{"DownPastWindowNotMade", kEsc + "[23;1H", kEsc + "[2B", -1, 1,
                 23, 0, ""},
        AnsiCase{"DownToLastRow", kEsc + "[21;1H", kEsc + "[3B", -1, 1, 24, 0,
                 ""},
        AnsiCase{"RightPastEdgeNotMade", kEsc + "[1;78H", kEsc + "[5C", -1, 78,
                 1, 0, ""},
        AnsiCase{"RightDefaultOne", "", kEsc + "[C", -1, 2, 1, 0, ""},
        AnsiCase{"LeftPastEdgeNotMade", kEsc + "[1;2H", kEsc + "[2D", -1, 2, 1,
                 0, ""},
        AnsiCase{"SaveAndRestore",
                 kEsc + "[10;20H" + kEsc + "[s" + kEsc + "[H", kEsc + "[u", -1,
                 20, 10, 0, ""},
        AnsiCase{"RestoreWithoutSaveGoesHome", kEsc + "[5;5H", kEsc + "[u", -1,
                 1, 1, 0, ""},
        AnsiCase{"ClearToEndOfRow", "Hello world\r" + kEsc + "[6C",
                 kEsc + "[K", -1, 7, 1, 1, "Hello        "},
        AnsiCase{"ClearWindow", "Text\r\nMore", kEsc + "[2J", -1, 1, 1, 1,
                 "    "},
        AnsiCase{"ClearWithoutTwoDoesNothing", "Text", kEsc + "[J", -1, 5, 1, 1,
                 "Text"},
        AnsiCase{"NDoesNothing", "ab", kEsc + "[N", 0x07, 3, 1, 1, "ab "},
        AnsiCase{"EscThenLetterDrawsIt", "", kEsc + "x[1m", 0x07, 5, 1, 1,
                 "x[1m"},
        // ESC inside a sequence keeps what was collected.
        AnsiCase{"EscInsideSequenceContinuesBuffer", "",
                 kEsc + "[1;" + kEsc + "[33m", 0x0E, 1, 1, 0, ""},
        AnsiCase{"FinalInNineteenthPlaceCarriedOut", "",
                 kEsc + "[" + std::string(18, ';') + "m", 0x0F, 1, 1, 1, " "},
        AnsiCase{"FinalInTwentiethPlaceDropped", "",
                 kEsc + "[" + k19Semicolons + "mZ", 0x07, 2, 1, 1, "Z "},
        AnsiCase{"LongSequenceRestDrawnAsText", "",
                 kEsc + "[1;2;3;4;5;6;7;8;9;0;1;2;3", -1, 6, 1, 1, "1;2;3 "},
        AnsiCase{"FormFeedIsAGlyph", "", "a\x0c" "b", -1, 4, 1, 1, "a\x0c" "b"},
        AnsiCase{"BackspaceMovesLeft", "", "AB\bC", -1, 3, 1, 1, "AC"},
        AnsiCase{"CrLf", "", "one\r\ntwo", -1, 4, 2, 2, "two"},
        AnsiCase{"LineFeedKeepsColumn", "", "ab\ncd", -1, 5, 2, 2, "  cd"}),
    [](const ::testing::TestParamInfo<AnsiCase>& info) {
      return std::string(info.param.name);
    });

TEST(LocalAnsi, TextTakesTheCurrentAttribute) {
  FreshScreen();
  // Bold red on blue is 4 + 8 for the text and 0x10 for the background, 0x1C. The reset changes
  // the attribute for G but leaves the R already drawn as it was.
  Put(kEsc + "[1;31;44mR" + kEsc + "[0mG");
  EXPECT_EQ(screen.cells[0][0].ch, 'R');
  EXPECT_EQ(screen.cells[0][0].attr, 0x1C);
  EXPECT_EQ(screen.cells[0][1].attr, 0x07);
}

TEST(LocalAnsi, ClearUsesCurrentBackgroundAndSparesStatusLine) {
  FreshScreen();
  // Row 25 lies outside the window of rows 1 to 24, so a clear must leave both its text and its
  // attribute alone.
  ConsolePutText(1, 25, "status", 0x70);
  Put(kEsc + "[44m" + kEsc + "[2J");
  // The cells count from 0, row first, so this is row 24, column 80: the last cell of the window.
  // Checking it and the first cell shows that the clear reached both ends.
  EXPECT_EQ(screen.cells[23][79].attr, 0x17);
  EXPECT_EQ(screen.cells[0][0].attr, 0x17);
  EXPECT_EQ(ConsoleRowText(25).substr(0, 6), "status");
  EXPECT_EQ(screen.cells[24][0].attr, 0x70);
}

TEST(LocalAnsi, ResetForgetsBoldBlinkSavedPositionAndPartialSequence) {
  FreshScreen();
  // Sets up everything a reset must forget, ending in a sequence without its final letter.
  Put(kEsc + "[1;5m" + kEsc + "[9;9H" + kEsc + "[s" + kEsc + "[3");
  LocalAnsiReset();
  // The test puts the screen's attribute back to light grey itself, so that the colour checked
  // below depends on the interpreter's memory of bold and blink alone.
  screen.attribute = 0x07;
  Put("m");  // plain text now, not the end of the sequence
  // The reset didn't move the cursor, so the letter lands at row 9, column 9. Had "ESC [3" been
  // kept, the m would have ended it and drawn nothing.
  EXPECT_EQ(screen.cells[8][8].ch, 'm');
  Put(kEsc + "[31m");  // bold forgotten: normal red
  // With bold still remembered this would be 0x0C, and with blink the 0x80 bit would be set.
  EXPECT_EQ(screen.attribute, 0x04);
  Put(kEsc + "[u");
  // Row 9, column 9 was saved before the reset. Once that is forgotten, a restore goes home.
  EXPECT_EQ(screen.cursor_column, 1);
  EXPECT_EQ(screen.cursor_row, 1);
}

TEST(LocalAnsi, SequenceSplitAnywhereActsTheSame) {
  // The interpreter sees one byte at a time, so a colour sequence followed by
  // text draws the same whatever came before it.
  FreshScreen();
  // The first part ends right after ESC, and the sequence goes on in the second. X is then the
  // third character drawn, with cyan, PC colour 3, plus 8 for bold: 0x0B.
  Put("ab" + kEsc);
  Put("[1;36mX");
  EXPECT_EQ(screen.cells[0][2].ch, 'X');
  EXPECT_EQ(screen.cells[0][2].attr, 0x0B);
}

}  // namespace
