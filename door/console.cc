// The sysop's screen model: 80 x 25 cells, a cursor, a text window and the
// current attribute, drawn the way the PC's text console draws.
#include <algorithm>

#include "door/local_console.h"

// The cursor and window edges are absolute screen positions counted from 1, while cells is indexed
// from 0, so each access to a cell takes one off.
ScreenModel screen;

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;

void BlankRow(int row, uint8_t attribute) {
  for (ScreenCell& cell : screen.cells[row - 1]) cell = {' ', attribute};
}

// Moves the window's rows up by one and blanks its bottom row.
void ScrollWindowUp() {
  // Here row is both the 1-based target row and the 0-based index of the row below it: row 1
  // copies cells[1] into cells[0]. Going downwards matters, since each row must be read before it
  // is overwritten.
  for (int row = screen.window_top; row < screen.window_bottom; ++row) {
    std::copy(std::begin(screen.cells[row]), std::end(screen.cells[row]),
              std::begin(screen.cells[row - 1]));
  }
  BlankRow(screen.window_bottom, screen.attribute);
}

// The column is kept, so a new line at the left edge also needs 0Dh. A cursor on or below the
// window's bottom row scrolls the window and ends on that row.
void LineFeed() {
  if (screen.cursor_row < screen.window_bottom) {
    ++screen.cursor_row;
  } else {
    ScrollWindowUp();
    screen.cursor_row = screen.window_bottom;
  }
}

}  // namespace

void ConsoleSetWindow(int top_row, int bottom_row) {
  if (top_row < 1 || bottom_row > kRows || top_row > bottom_row) return;
  screen.window_top = top_row;
  screen.window_bottom = bottom_row;
  screen.cursor_column = 1;
  screen.cursor_row = top_row;
}

void ConsoleClearWindow() {
  for (int row = screen.window_top; row <= screen.window_bottom; ++row) {
    BlankRow(row, screen.attribute);
  }
  screen.cursor_column = 1;
  screen.cursor_row = screen.window_top;
}

void ConsoleGotoXY(int column, int row) {
  // Rows count from the window's top but columns from the screen's edge: with the window starting
  // at row 3, row 2 is screen row 4. A position out of range leaves the cursor where it was.
  int absolute_row = screen.window_top + row - 1;
  if (column < 1 || column > kColumns || row < 1 ||
      absolute_row > screen.window_bottom) {
    return;
  }
  screen.cursor_column = column;
  screen.cursor_row = absolute_row;
}

void ConsoleSetForeground(int v) {
  // Bits 4-6, the background, survive; bit 7 is blink and is set again on each call. Attribute 1Fh
  // with v = 20 becomes 10h | 04h | 80h = 94h, and a later v below 16 turns the blink off.
  screen.attribute = static_cast<uint8_t>((screen.attribute & 0x70) | (v & 0x0F) |
                                          (v > 15 ? 0x80 : 0));
}

void ConsoleSetBackground(int b) {
  screen.attribute =
      static_cast<uint8_t>((screen.attribute & 0x8F) | ((b & 7) << 4));
}

void ConsoleDrawChar(uint8_t c) {
  switch (c) {
    case 0x07:
      ++screen.bell_count;
      return;
    case 0x08:
      if (screen.cursor_column > 1) --screen.cursor_column;
      return;
    case 0x0A:
      LineFeed();
      return;
    case 0x0D:
      screen.cursor_column = 1;
      return;
    default:
      break;
  }
  // A cursor put outside the window (a restored screen) draws where it is
  // but never outside the screen.
  int row = std::clamp(screen.cursor_row, 1, kRows);
  int column = std::clamp(screen.cursor_column, 1, kColumns);
  screen.cells[row - 1][column - 1] = {c, screen.attribute};
  screen.cursor_row = row;
  screen.cursor_column = column + 1;
  // The wrap comes as soon as column 80 is filled, not with the next character, so drawing in the
  // last cell of the window's bottom row scrolls the window.
  if (screen.cursor_column > kColumns) {
    screen.cursor_column = 1;
    LineFeed();
  }
}

void ConsoleWriteLocal(std::string_view text) {
  for (char c : text) ConsoleDrawChar(static_cast<uint8_t>(c));
}

void ConsolePutText(int column, int row, std::string_view text,
                    uint8_t attribute) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  // Left to right through the cells as video memory lies, stopping at the
  // end of the screen.
  int offset = (row - 1) * kColumns + (column - 1);
  // Window, cursor and current attribute play no part here, and control bytes are stored as cells
  // instead of acted on. Text from column 80 of row 1 (offset 79) goes on at column 1 of row 2
  // (offset 80).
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
      int offset = (r * kColumns + c) * 2;
      cells[offset] = screen.cells[r][c].ch;
      cells[offset + 1] = screen.cells[r][c].attr;
    }
  }
}

// The window's limits are not part of the save, so the cursor may come back outside the window now
// set.
void ScreenSave::Restore() {
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      int offset = (r * kColumns + c) * 2;
      screen.cells[r][c] = {cells[offset], cells[offset + 1]};
    }
  }
  screen.cursor_column = std::clamp<int>(column, 1, kColumns);
  screen.cursor_row = std::clamp<int>(row, 1, kRows);
  screen.attribute = attribute;
}
