// The sysop's screen model: 80 x 25 cells, a cursor, a text window and the
// current attribute, drawn the way the PC's text console draws. The same
// drawing serves the door's model of the caller's screen.
#include <algorithm>

#include "door/local_console.h"

// Cursor and window fields count rows and columns from 1, while cells is indexed from 0, hence the
// - 1 at the cell accesses.
ScreenModel screen;

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;

void BlankRow(ScreenModel& s, int row, uint8_t attribute) {
  for (ScreenCell& cell : s.cells[row - 1]) cell = {' ', attribute};
}

// Moves the window's rows up by one and blanks its bottom row.
void ScrollWindowUp(ScreenModel& s) {
  // Since row counts from 1, cells[row] is the row below it. Going top down reads each row before
  // it is overwritten: in a window of rows 2 to 4, row 3 goes to row 2, row 4 to row 3, then row 4
  // is blanked.
  for (int row = s.window_top; row < s.window_bottom; ++row) {
    std::copy(std::begin(s.cells[row]), std::end(s.cells[row]),
              std::begin(s.cells[row - 1]));
  }
  BlankRow(s, s.window_bottom, s.attribute);
}

void LineFeed(ScreenModel& s) {
  // The column stays as it is; only a carriage return or a wrap resets it. A cursor already below
  // the window also takes the scrolling branch and is pulled back to the window's bottom row.
  if (s.cursor_row < s.window_bottom) {
    ++s.cursor_row;
  } else {
    ScrollWindowUp(s);
    s.cursor_row = s.window_bottom;
  }
}

}  // namespace

void ModelSetWindow(ScreenModel& s, int top_row, int bottom_row) {
  // A bad range leaves the old window and the cursor untouched.
  if (top_row < 1 || bottom_row > kRows || top_row > bottom_row) return;
  s.window_top = top_row;
  s.window_bottom = bottom_row;
  s.cursor_column = 1;
  s.cursor_row = top_row;
}

void ModelClearWindow(ScreenModel& s) {
  for (int row = s.window_top; row <= s.window_bottom; ++row) {
    BlankRow(s, row, s.attribute);
  }
  s.cursor_column = 1;
  s.cursor_row = s.window_top;
}

void ModelGotoXY(ScreenModel& s, int column, int row) {
  // The row is relative to the window, the column to the screen: with the window's top at 3, row 2
  // is screen row 4. A target outside is ignored, not clamped.
  int absolute_row = s.window_top + row - 1;
  if (column < 1 || column > kColumns || row < 1 ||
      absolute_row > s.window_bottom) {
    return;
  }
  s.cursor_column = column;
  s.cursor_row = absolute_row;
}

void ModelSetForeground(ScreenModel& s, int v) {
  // Keeps the background (bits 4-6) and sets the blink bit only for v above 15: 1Fh with v = 20
  // becomes 94h.
  s.attribute = static_cast<uint8_t>((s.attribute & 0x70) | (v & 0x0F) | (v > 15 ? 0x80 : 0));
}

void ModelSetBackground(ScreenModel& s, int b) {
  s.attribute = static_cast<uint8_t>((s.attribute & 0x8F) | ((b & 7) << 4));
}

void ModelDrawChar(ScreenModel& s, uint8_t c) {
  switch (c) {
    case 0x07:
      ++s.bell_count;
      return;
    case 0x08:
      // Only moves the cursor; the cell keeps its character until something is drawn over it.
      if (s.cursor_column > 1) --s.cursor_column;
      return;
    case 0x0A:
      LineFeed(s);
      return;
    case 0x0D:
      s.cursor_column = 1;
      return;
    default:
      break;
  }
  // A cursor put outside the window (a restored screen) draws where it is
  // but never outside the screen.
  int row = std::clamp(s.cursor_row, 1, kRows);
  int column = std::clamp(s.cursor_column, 1, kColumns);
  s.cells[row - 1][column - 1] = {c, s.attribute};
  s.cursor_row = row;
  s.cursor_column = column + 1;
  // The wrap is immediate, so drawing in column 80 of the window's bottom row already scrolls the
  // window.
  if (s.cursor_column > kColumns) {
    s.cursor_column = 1;
    LineFeed(s);
  }
}

void ConsoleSetWindow(int top_row, int bottom_row) { ModelSetWindow(screen, top_row, bottom_row); }
void ConsoleClearWindow() { ModelClearWindow(screen); }
void ConsoleGotoXY(int column, int row) { ModelGotoXY(screen, column, row); }
void ConsoleSetForeground(int v) { ModelSetForeground(screen, v); }
void ConsoleSetBackground(int b) { ModelSetBackground(screen, b); }
void ConsoleDrawChar(uint8_t c) { ModelDrawChar(screen, c); }

void ConsoleWriteLocal(std::string_view text) {
  for (char c : text) ConsoleDrawChar(static_cast<uint8_t>(c));
}

void ConsolePutText(int column, int row, std::string_view text,
                    uint8_t attribute) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  // Left to right through the cells as video memory lies, stopping at the
  // end of the screen.
  int offset = (row - 1) * kColumns + (column - 1);
  // Cursor and window play no part here, and control bytes are stored as cells instead of acted
  // on. From column 79 of row 1 the third character lands in column 1 of row 2.
  for (char c : text) {
    if (offset >= kRows * kColumns) break;
    screen.cells[offset / kColumns][offset % kColumns] = {
        static_cast<uint8_t>(c), attribute};
    ++offset;
  }
}

std::string ConsoleRowText(int row) {
  if (row < 1 || row > kRows) return {};
  std::string text(kColumns, ' ');
  for (int column = 0; column < kColumns; ++column) {
    text[column] = static_cast<char>(screen.cells[row - 1][column].ch);
  }
  return text;
}

void ScreenSave::Save() {
  column = static_cast<uint8_t>(screen.cursor_column);
  row = static_cast<uint8_t>(screen.cursor_row);
  attribute = screen.attribute;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      // Two bytes a cell, character then attribute, so row 2 starts at offset 160. Restore must
      // use the same layout.
      int offset = (r * kColumns + c) * 2;
      cells[offset] = screen.cells[r][c].ch;
      cells[offset + 1] = screen.cells[r][c].attr;
    }
  }
}

void ScreenSave::Restore() {
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      int offset = (r * kColumns + c) * 2;
      screen.cells[r][c] = {cells[offset], cells[offset + 1]};
    }
  }
  // The window is not part of the save, so the cursor may come back outside the current one; the
  // clamp only keeps it on the screen.
  screen.cursor_column = std::clamp<int>(column, 1, kColumns);
  screen.cursor_row = std::clamp<int>(row, 1, kRows);
  screen.attribute = attribute;
}
