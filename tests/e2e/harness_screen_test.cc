// The harness's screen reader decodes exactly what the painter sends: paint
// models, feed the bytes to PaintedScreen, compare every cell.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "door/cp437.h"
#include "door/local_console.h"
#include "tests/e2e/harness_screen.h"

namespace e2e {
namespace {

void ExpectSameScreen(const PaintedScreen& painted, const ScreenModel& model,
                      bool utf8) {
  for (int row = 1; row <= 25; ++row) {
    std::string text = painted.Row(row);
    ASSERT_EQ(text.size(), 80u);
    for (int column = 1; column <= 80; ++column) {
      const ScreenCell& cell = model.cells[row - 1][column - 1];
      uint8_t expected = cell.ch;
      if (expected == 0) expected = ' ';
      if (!utf8 && (expected < 0x20 || expected == 0x7F)) expected = '.';
      if (!utf8) expected = static_cast<uint8_t>(Cp437AsciiStandIn(expected));
      ASSERT_EQ(static_cast<uint8_t>(text[column - 1]), expected)
          << "column " << column << " row " << row;
      ASSERT_EQ(painted.Attribute(column, row), cell.attr)
          << "column " << column << " row " << row;
    }
  }
  EXPECT_EQ(painted.CursorColumn(), model.cursor_column);
  EXPECT_EQ(painted.CursorRow(), model.cursor_row);
}

void Scribble(ScreenModel& model, std::mt19937& random, int cells) {
  for (int i = 0; i < cells; ++i) {
    ScreenCell& cell = model.cells[random() % 25][random() % 80];
    cell.ch = static_cast<uint8_t>(random());
    cell.attr = static_cast<uint8_t>(random());
  }
  model.cursor_column = 1 + random() % 80;
  model.cursor_row = 1 + random() % 25;
}

TEST(PaintedScreen, ReadsBackWhatThePainterPaints) {
  for (bool utf8 : {true, false}) {
    std::mt19937 random(utf8 ? 7 : 11);
    ScreenModel model;
    ScreenModel shown;
    PaintedScreen painted(utf8);
    Scribble(model, random, 3000);  // nearly every cell differs
    painted.Feed(PaintFull(shown, model, utf8));
    ExpectSameScreen(painted, model, utf8);
    for (int round = 0; round < 20; ++round) {
      Scribble(model, random, round * 7);
      std::string bytes = PaintDiff(shown, model, utf8);
      // Fed in two pieces cut at an arbitrary byte, as a pty delivers it.
      size_t cut = bytes.empty() ? 0 : random() % bytes.size();
      painted.Feed(std::string_view(bytes).substr(0, cut));
      painted.Feed(std::string_view(bytes).substr(cut));
      ExpectSameScreen(painted, model, utf8);
    }
  }
}

TEST(PaintedScreen, ReadsAGameScreenDrawnThroughTheInterpreter) {
  screen = ScreenModel();
  LocalAnsiReset();
  ConsoleSetWindow(1, 24);
  ConsoleClearWindow();
  for (char c : std::string("\x1b[1;33m\xc9\xcd\xbb Zelvina \x1b[0;36m\xb0\xb1\xb2\r\n"
                            "\x1b[5;31;44mAlert\x1b[0m"))
    LocalAnsiPut(c);
  ConsolePutText(1, 25, " User  [Tester]", 0x70);
  ScreenModel shown;
  PaintedScreen painted;
  painted.Feed(PaintFull(shown, screen, true));
  EXPECT_EQ(painted.Row(1).substr(0, 15), "\xc9\xcd\xbb Zelvina \xb0\xb1\xb2");
  EXPECT_EQ(painted.Attribute(1, 1), 0x0E);
  EXPECT_EQ(painted.Attribute(13, 1), 0x03);
  EXPECT_EQ(painted.Row(2).substr(0, 5), "Alert");
  EXPECT_EQ(painted.Attribute(1, 2), 0x94);
  EXPECT_EQ(painted.Row(25).substr(0, 15), " User  [Tester]");
  EXPECT_EQ(painted.CursorColumn(), 6);
  EXPECT_EQ(painted.CursorRow(), 2);
}

TEST(PaintedScreen, FollowsCommonTerminalOutput) {
  // Output not from the painter (a shell after the door) still lands
  // sensibly: text wraps after the last column and the bottom row scrolls.
  PaintedScreen painted;
  painted.Feed("\x1b[25;79Hab");
  EXPECT_EQ(painted.Row(25).substr(78), "ab");
  painted.Feed("c");
  EXPECT_EQ(painted.Row(24).substr(78), "ab");
  EXPECT_EQ(painted.Row(25).substr(0, 2), "c ");
  painted.Feed("\x1b[1;1H\x1b[1;34mX\x1b[22mY\x1b[mZ\x07");
  EXPECT_EQ(painted.Attribute(1, 1), 0x09);
  EXPECT_EQ(painted.Attribute(2, 1), 0x01);
  EXPECT_EQ(painted.Attribute(3, 1), 0x07);
  EXPECT_EQ(painted.Bells(), 1);
  // A cut-off UTF-8 character reads as "?" and the byte after it still counts.
  painted.Feed("\xe2\x94Q");
  EXPECT_EQ(painted.Row(1).substr(3, 2), "?Q");
}

}  // namespace
}  // namespace e2e
