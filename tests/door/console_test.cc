/*
 * Tests a text screen of 80 by 25 cells held in memory, with a cursor, a current attribute and a
 * window of rows that scrolls and clears on its own. All cases share the global screen, so those
 * that depend on its contents begin with FreshScreen. The console functions and the cursor fields
 * count from 1, while screen.cells counts from 0, so column 79 of row 3 is cells[2][78].
 */
#include <gtest/gtest.h>

#include <string>

#include "door/local_console.h"

namespace {

// Replaces the whole model, so nothing is left over from an earlier case. The window covers rows 1
// to 24, which leaves row 25 outside it as a status line.
void FreshScreen() {
  screen = ScreenModel();
  ConsoleSetWindow(1, 24);
  ConsoleClearWindow();
}

TEST(Console, WritingPastTheRightEdgeWrapsToTheNextRow) {
  FreshScreen();
  ConsoleGotoXY(79, 3);
  ConsoleWriteLocal("abc");
  EXPECT_EQ(screen.cells[2][78].ch, 'a');
  EXPECT_EQ(screen.cells[2][79].ch, 'b');
  EXPECT_EQ(screen.cells[3][0].ch, 'c');
  EXPECT_EQ(screen.cursor_column, 2);
  EXPECT_EQ(screen.cursor_row, 4);
}

TEST(Console, LineFeedAtWindowBottomScrollsOnlyTheWindow) {
  FreshScreen();
  ConsolePutText(1, 25, "status line", 0x70);
  ConsoleWriteLocal("top row");
  ConsoleGotoXY(1, 24);
  screen.attribute = 0x1F;
  ConsoleWriteLocal("bottom\n");
  // The text written to row 1 has scrolled out of the window, and every row below moved up by one.
  EXPECT_EQ(ConsoleRowText(1).substr(0, 8), std::string(8, ' '));
  EXPECT_EQ(ConsoleRowText(23).substr(0, 6), "bottom");
  // The new row is blank in the current attribute; the cursor column stays.
  EXPECT_EQ(ConsoleRowText(24), std::string(80, ' '));
  EXPECT_EQ(screen.cells[23][0].attr, 0x1F);
  // A line feed does not return to column 1: after the six letters of "bottom" the cursor stays in
  // column 7.
  EXPECT_EQ(screen.cursor_column, 7);
  EXPECT_EQ(screen.cursor_row, 24);
  EXPECT_EQ(ConsoleRowText(25).substr(0, 11), "status line");
}

// The scroll comes as soon as the 80th character is written, without waiting for another one.
TEST(Console, FillingTheLastCellOfTheWindowScrolls) {
  FreshScreen();
  ConsoleGotoXY(1, 24);
  ConsoleWriteLocal(std::string(80, 'x'));
  EXPECT_EQ(ConsoleRowText(23), std::string(80, 'x'));
  EXPECT_EQ(screen.cursor_column, 1);
  EXPECT_EQ(screen.cursor_row, 24);
}

TEST(Console, ControlBytes) {
  FreshScreen();
  ConsoleWriteLocal("ab\b\b\bX");  // backspace stops at the left edge
  EXPECT_EQ(ConsoleRowText(1).substr(0, 3), "Xb ");
  ConsoleWriteLocal("\x07\x07\rY\x01");
  // The bells print nothing, the carriage return lets Y overwrite X, and byte 01 is stored as a
  // character over the b.
  EXPECT_EQ(ConsoleRowText(1).substr(0, 3), "Y\x01 ");
  EXPECT_EQ(screen.bell_count, 2u);
  EXPECT_EQ(screen.cursor_column, 3);
}

TEST(Console, PutTextWritesCellsWithoutMovingTheCursor) {
  FreshScreen();
  ConsoleGotoXY(5, 5);
  ConsolePutText(78, 25, "ABCDE", 0x71);
  // Only three cells are left from column 78 of the last row, so D and E are dropped instead of
  // scrolling the screen.
  EXPECT_EQ(ConsoleRowText(25).substr(77), "ABC");
  EXPECT_EQ(screen.cells[24][79].attr, 0x71);
  EXPECT_EQ(screen.cursor_column, 5);
  EXPECT_EQ(screen.cursor_row, 5);
  // Text running past the row continues on the next, as in video memory.
  ConsolePutText(79, 1, "123", 0x07);
  EXPECT_EQ(screen.cells[1][0].ch, '3');
  // Positions off the screen write nothing.
  ScreenModel before = screen;
  ConsolePutText(0, 1, "zz", 0x07);
  ConsolePutText(1, 26, "zz", 0x07);
  ConsolePutText(81, 1, "zz", 0x07);
  // The 12 written earlier at columns 79 and 80 is still there, and nothing else has appeared in
  // the row.
  EXPECT_EQ(ConsoleRowText(1), std::string(78, ' ') + "12");
  EXPECT_EQ(screen.cells[0][0].ch, before.cells[0][0].ch);
}

TEST(Console, RowTextOfRowsOffTheScreenIsEmpty) {
  FreshScreen();
  EXPECT_EQ(ConsoleRowText(0), "");
  EXPECT_EQ(ConsoleRowText(26), "");
  EXPECT_EQ(ConsoleRowText(25).size(), 80u);
}

TEST(Console, GotoOutsideTheWindowIsIgnored) {
  FreshScreen();
  ConsoleGotoXY(10, 10);
  // Row 25 exists on the screen but lies outside the window, so it is refused here and accepted
  // once the window reaches it.
  for (auto [column, row] : {std::pair{0, 5}, {81, 5}, {5, 0}, {5, 25}}) {
    ConsoleGotoXY(column, row);
    EXPECT_EQ(screen.cursor_column, 10);
    EXPECT_EQ(screen.cursor_row, 10);
  }
  ConsoleSetWindow(1, 25);
  ConsoleGotoXY(80, 25);
  EXPECT_EQ(screen.cursor_row, 25);
}

TEST(Console, WindowSetsHomeAndRejectsBadRows) {
  FreshScreen();
  ConsoleGotoXY(9, 9);
  // Top above the screen, bottom below it, and top after bottom: each is refused and leaves the
  // old window in force.
  for (auto [top, bottom] : {std::pair{0, 24}, {1, 26}, {10, 9}}) {
    ConsoleSetWindow(top, bottom);
    EXPECT_EQ(screen.window_top, 1);
    EXPECT_EQ(screen.window_bottom, 24);
  }
  ConsoleSetWindow(1, 25);
  EXPECT_EQ(screen.window_bottom, 25);
  EXPECT_EQ(screen.cursor_column, 1);
  EXPECT_EQ(screen.cursor_row, 1);
}

TEST(Console, ForegroundAndBackgroundRules) {
  struct Case {
    uint8_t before;
    bool foreground;
    int value;
    uint8_t after;
  };
  for (const Case& c : {
           // Colours above 15 keep their low four bits and set the top bit: 28 is 16 + 12, so 0x17
           // becomes 0x10 + 0x0C + 0x80 = 0x9C. A background of 12 is cut to 4, which turns 0x0E
           // into 0x4E.
           Case{0x17, true, 14, 0x1E},   // background kept
           Case{0x97, true, 4, 0x14},    // blink bit cleared up to 15
           Case{0x17, true, 16 + 12, 0x9C},  // above 15 sets blink
           Case{0x17, true, 128 + 2, 0x92},
           Case{0x8E, false, 3, 0xBE},   // blink and foreground kept
           Case{0x0E, false, 12, 0x4E},  // only three bits of background
       }) {
    screen.attribute = c.before;
    if (c.foreground) {
      ConsoleSetForeground(c.value);
    } else {
      ConsoleSetBackground(c.value);
    }
    EXPECT_EQ(screen.attribute, c.after)
        << std::hex << int(c.before) << " " << std::dec << c.value;
  }
}

TEST(Console, ScreenSaveRestoresCellsCursorAndAttribute) {
  FreshScreen();
  ConsolePutText(1, 25, "status", 0x70);
  ConsoleGotoXY(12, 7);
  screen.attribute = 0x1E;
  ConsoleWriteLocal("saved \xdb");
  ScreenSave save;
  save.Save();
  // The save holds two bytes for each cell, character then attribute. Column 12 of row 7 starts at
  // (6 * 80 + 11) * 2 = 982, with its attribute at 983.
  EXPECT_EQ(save.cells[(6 * 80 + 11) * 2], 's');
  EXPECT_EQ(save.cells[(6 * 80 + 11) * 2 + 1], 0x1E);
  ScreenModel before = screen;

  screen.attribute = 0x07;
  // Setting the window also moves the cursor home, so Restore has to bring back the cursor as well
  // as the cells and the attribute.
  ConsoleSetWindow(1, 25);
  ConsoleClearWindow();
  ConsoleWriteLocal("Shell output\r\n");
  ConsoleSetWindow(1, 24);
  save.Restore();

  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      ASSERT_EQ(screen.cells[row][column].ch, before.cells[row][column].ch);
      ASSERT_EQ(screen.cells[row][column].attr, before.cells[row][column].attr);
    }
  }
  EXPECT_EQ(screen.cursor_column, before.cursor_column);
  EXPECT_EQ(screen.cursor_row, 7);
  EXPECT_EQ(screen.attribute, 0x1E);
}

TEST(Console, ClearWindowSparesRowsOutsideIt) {
  FreshScreen();
  ConsolePutText(1, 25, "status", 0x70);
  ConsoleWriteLocal("text");
  screen.attribute = 0x20;
  ConsoleClearWindow();
  EXPECT_EQ(ConsoleRowText(1), std::string(80, ' '));
  // Cleared cells take the current attribute, while row 25, outside the window, keeps its own.
  EXPECT_EQ(screen.cells[0][0].attr, 0x20);
  EXPECT_EQ(screen.cells[23][79].attr, 0x20);
  EXPECT_EQ(screen.cells[24][5].attr, 0x70);
  EXPECT_EQ(ConsoleRowText(25).substr(0, 6), "status");
}

}  // namespace
