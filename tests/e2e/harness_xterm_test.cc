// The xterm.js terminal of the tests reads back what it was sent: answers
// as xterm.js gives them, colours as set, keys and pastes as xterm.js sends
// them in its modes, and PuTTY's Backspace where asked for.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/harness_xterm.h"

namespace e2e {
namespace {

TEST(XtermHarness, AnswersTheQuestionsOfAProgramAsXtermJsDoes) {
  XtermTerminal terminal;
  // Cursor position after a letter and a UTF-8 block (one column each);
  // device attributes; device status.
  terminal.Feed("a\xe2\x96\x88\x1b[6n\x1b[c\x1b[5n");
  EXPECT_EQ(terminal.TakeAnswers(), "\x1b[1;3R\x1b[?1;2c\x1b[0n");
  EXPECT_EQ(terminal.TakeAnswers(), "");
  XtermTerminal small({.columns = 80, .rows = 24});
  small.Feed("\x1b[255;255H\x1b[6n");
  EXPECT_EQ(small.TakeAnswers(), "\x1b[24;80R");
}

TEST(XtermHarness, CellsKeepTheirColoursAndAttributes) {
  XtermTerminal terminal;
  terminal.Feed("plain\r\n\x1b[1;33;44mY\x1b[0;7mI\x1b[0;38;5;200;48;2;1;2;3mX\x1b[0m\x1b[8mH");
  TermScreen screen = terminal.Screen();
  EXPECT_EQ(screen.Row(1).substr(0, 6), "plain ");
  EXPECT_EQ(screen.cursor_column, 5);
  EXPECT_EQ(screen.cursor_row, 2);
  const TermCell& y = screen.At(1, 2);
  EXPECT_EQ(y.code, U'Y');
  EXPECT_TRUE(y.bold);
  EXPECT_EQ(y.fg, (TermColour{TermColour::kPalette, 3}));
  EXPECT_EQ(y.bg, (TermColour{TermColour::kPalette, 4}));
  EXPECT_TRUE(screen.At(2, 2).inverse);
  EXPECT_EQ(screen.At(2, 2).fg, TermColour{});
  EXPECT_EQ(screen.At(3, 2).fg, (TermColour{TermColour::kPalette, 200}));
  EXPECT_EQ(screen.At(3, 2).bg, (TermColour{TermColour::kRgb, 0x010203}));
  EXPECT_FALSE(screen.At(4, 2).Visible()) << "hidden";
  EXPECT_EQ(screen.At(9, 1).code, 0u) << "never written";

  // On black text over white: bold yellow is bright yellow on blue; the
  // inverse default cell is white on black, its background the terminal's.
  SeenColours seen = SeenOnLightTheme(y);
  EXPECT_EQ(seen.fg, 0xFFFF00u);
  EXPECT_EQ(seen.bg, 0x0000EEu);
  EXPECT_FALSE(seen.terminal_background);
  seen = SeenOnLightTheme(screen.At(2, 2));
  EXPECT_EQ(seen.fg, kLightThemeBackground);
  EXPECT_EQ(seen.bg, kLightThemeText);
  EXPECT_TRUE(seen.terminal_background);
  EXPECT_EQ(SeenOnLightTheme(screen.At(3, 2)).fg, 0xFF00D7u);
  EXPECT_TRUE(SeenOnLightTheme(screen.At(1, 1)).terminal_background);
}

// The light-background reading finds what black-on-white terminals show
// wrongly, and nothing on a screen the game set black first.
TEST(XtermHarness, LightBackgroundFaultsAreTheCellsLeftToTheTerminal) {
  struct Case {
    const char* bytes;
    const char* fault;  // in the first fault named; "" for none
  } cases[] = {
      {"\x1b[0;40m\x1b[2J\x1b[1;37mWhite \x1b[0;36;40mcyan\x1b[K", ""},
      {"\x1b[0;40m\x1b[2J\x1b[0;1;44mblue\x1b[0;30;47mblack", ""},
      // Cleared before a colour is set: the terminal's white everywhere.
      {"\x1b[2J\x1b[37;40mgrey", "row 1 column 5: blank on the terminal's background"},
      {"\x1b[2J\x1b[H\x1b[37mgrey", "row 1 column 1: text on the terminal's background"},
      // A reset in the middle: what follows is on the terminal's white.
      {"\x1b[0;40m\x1b[2J\x1b[1;37mA\x1b[0mB", "row 1 column 2: text on the terminal's"},
      // The background set, the text colour left: black on black.
      {"\x1b[0;40m\x1b[2J\x1b[39mdark", "row 1 column 1: text in its background's colour"},
      {"\x1b[0;47m\x1b[2J\x1b[37mlight", "row 1 column 1: text in its background's colour"},
      // Inverse: the terminal's black text colour as the background.
      {"\x1b[0;40m\x1b[2J\x1b[7mX", "row 1 column 1: text in its background's colour"},
      {"\x1b[0;40m\x1b[2J\x1b[0;7mX", "row 1 column 1: text on the terminal's background"},
      // Hidden text and blanks are no text; a blank on black is fine.
      {"\x1b[0;40m\x1b[2J\x1b[8;30mhidden   ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    XtermTerminal terminal({.rows = 24});
    terminal.Feed(c.bytes);
    std::string faults = LightBackgroundFaults(terminal.Screen());
    if (*c.fault == '\0') {
      EXPECT_EQ(faults, "");
    } else {
      EXPECT_EQ(faults.rfind(c.fault, 0), 0u) << faults;
    }
  }
}

// Screens compare as they look: a blank is a blank whether erased or
// written as a space, whatever its text colour; its background counts.
TEST(XtermHarness, DifferencesAreWhatTheEyeSees) {
  XtermTerminal erased, written, blue;
  erased.Feed("\x1b[0;40m\x1b[2J\x1b[HAB");
  written.Feed("\x1b[0;40m\x1b[2J\x1b[H\x1b[1;35mAB\x1b[0;40m\x1b[1;33m" + std::string(78, ' ') +
               "\x1b[H\x1b[0;40mAB");
  blue.Feed("\x1b[0;40m\x1b[2J\x1b[HAB\x1b[44m \x1b[D");
  EXPECT_EQ(written.Screen().Differences(erased.Screen()), "");
  std::string differs = blue.Screen().Differences(erased.Screen());
  EXPECT_EQ(differs.rfind("row 1 from column 3: ' ' in default on colour 4 against ' ' in "
                          "default on colour 0:", 0),
            0u)
      << differs;
  // Inverse: the blank shows its text colour.
  XtermTerminal inverse;
  inverse.Feed("\x1b[0;40m\x1b[2J\x1b[HAB\x1b[7m \x1b[D");
  EXPECT_EQ(inverse.Screen().Differences(erased.Screen()).rfind("row 1 from column 3:", 0), 0u);
}

TEST(XtermHarness, CountsTheLinesScrolledAwaySinceTheLastClear) {
  XtermTerminal terminal({.rows = 24});
  std::string lines;
  for (int i = 1; i <= 30; ++i) lines += "line " + std::to_string(i) + "\r\n";
  terminal.Feed(lines);
  TermScreen screen = terminal.Screen();
  EXPECT_EQ(screen.scrolled_since_clear, 7);  // 30 lines and the cursor's
  EXPECT_EQ(screen.Row(1).substr(0, 7), "line 8 ");
  terminal.Feed("\x1b[2J\x1b[Hnew\r\n");
  EXPECT_EQ(terminal.Screen().scrolled_since_clear, 0);
  terminal.Feed("\x1b[24H\r\n\r\n");
  EXPECT_EQ(terminal.Screen().scrolled_since_clear, 2);
  EXPECT_EQ(terminal.Screen().Row(1).substr(0, 4), "    ") << "\"new\" went off the top";
}

TEST(XtermHarness, ACharacterCutBetweenTwoFeedsIsOneCharacter) {
  for (bool putty : {false, true}) {
    XtermTerminal terminal({.putty_backspace = putty});
    terminal.Feed("a\xe2\x96");
    terminal.Feed("\x88\b\xc3");
    terminal.Feed("\xa9");
    TermScreen screen = terminal.Screen();
    EXPECT_EQ(screen.At(1, 1).code, U'a');
    EXPECT_EQ(screen.At(2, 1).code, U'\u00e9') << "over the block, after the Backspace";
    EXPECT_EQ(screen.cursor_column, 3);
  }
}

TEST(XtermHarness, CP437BytesAreThePCsGlyphs) {
  XtermTerminal terminal({.utf8 = false});
  terminal.Feed("\xDB\xC9\x81");
  TermScreen screen = terminal.Screen();
  EXPECT_EQ(screen.At(1, 1).code, U'\u2588');
  EXPECT_EQ(screen.At(2, 1).code, U'\u2554');
  EXPECT_EQ(screen.At(3, 1).code, U'\u00FC');
}

TEST(XtermHarness, KeysAndPastesFollowTheModes) {
  XtermTerminal terminal;
  EXPECT_EQ(terminal.Key("up"), "\x1b[A");
  EXPECT_EQ(terminal.Key("home"), "\x1b[H");
  EXPECT_EQ(terminal.Key("pgdn"), "\x1b[6~");
  EXPECT_EQ(terminal.Key("ctrl-right"), "\x1b[1;5C");
  EXPECT_EQ(terminal.Key("shift-delete"), "\x1b[3;2~");
  EXPECT_EQ(terminal.Paste("a\nb\r\nc"), "a\rb\rc");
  terminal.Feed("\x1b[?1h\x1b[?2004h");
  TermScreen screen = terminal.Screen();
  EXPECT_TRUE(screen.application_cursor);
  EXPECT_TRUE(screen.bracketed_paste);
  EXPECT_EQ(terminal.Key("up"), "\x1bOA");
  EXPECT_EQ(terminal.Key("end"), "\x1bOF");
  EXPECT_EQ(terminal.Key("insert"), "\x1b[2~");
  EXPECT_EQ(terminal.Paste("hi\n"), "\x1b[200~hi\r\x1b[201~");
  terminal.Feed("\x1b[?1l\x1b[?2004l");
  EXPECT_EQ(terminal.Key("left"), "\x1b[D");
  EXPECT_EQ(terminal.Paste("x"), "x");
}

TEST(XtermHarness, PuttyBackspaceGoesUpALineWhereXtermStays) {
  // "ab" on row 1, then on row 2 a Backspace at column 1 and a letter; and a
  // Backspace right after the last column was written.
  const std::string bytes = "ab\r\n\bZ\x1b[3;79Hxy\bQ";
  XtermTerminal xterm;
  XtermTerminal putty({.putty_backspace = true});
  xterm.Feed(bytes);
  putty.Feed(bytes);
  TermScreen on_xterm = xterm.Screen();
  TermScreen on_putty = putty.Screen();
  EXPECT_EQ(on_xterm.At(1, 2).code, U'Z');
  EXPECT_EQ(on_xterm.At(80, 1).code, 0u);
  EXPECT_EQ(on_xterm.At(79, 3).code, U'Q') << "xterm: back to column 79";
  EXPECT_EQ(on_putty.At(80, 1).code, U'Z') << "PuTTY: the letter lands on the line above";
  EXPECT_EQ(on_putty.At(1, 2).code, 0u);
  EXPECT_EQ(on_putty.At(79, 3).code, U'x');
  EXPECT_EQ(on_putty.At(80, 3).code, U'Q') << "PuTTY: the pending wrap forgotten";
  EXPECT_EQ(on_putty.wrapped_backspaces, 1);
  EXPECT_EQ(on_xterm.wrapped_backspaces, 0);
  EXPECT_NE(on_putty.Differences(on_xterm), "");
  EXPECT_EQ(on_xterm.Differences(xterm.Screen()), "");
}

}  // namespace
}  // namespace e2e
