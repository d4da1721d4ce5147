// The local ANSI interpreter: draws the byte stream sent to the caller on
// the sysop's screen model, carrying out the subset of ANSI sequences the
// game and its screens use (colour, cursor moves, clearing) and swallowing
// the rest. It is fed every byte sent, so it keeps fixed state only. The
// same interpreter keeps the door's model of the caller's screen.
#include <algorithm>

#include "door/local_console.h"
#include "platform/pc_colours.h"

namespace {

constexpr int kBufferSize = sizeof(AnsiState::buffer) - 1;

AnsiState local_ansi;

// The final bytes of the sequences carried out (or, "N", swallowed).
bool IsFinal(char c) {
  switch (c) {
    case 'A': case 'B': case 'C': case 'D': case 'f': case 'H':
    case 'J': case 'K': case 'm': case 'N': case 's': case 'u':
      return true;
    default:
      return false;
  }
}

int Foreground(const ScreenModel& model) { return model.attribute & 0x0F; }

// Cursor row counted from the window's top, as the sequences count it.
int WindowRow(const ScreenModel& model) { return model.cursor_row - model.window_top + 1; }

// A relative move that would leave the window is not made at all.
void MoveBy(ScreenModel& model, int columns, int rows) {
  int column = model.cursor_column + columns;
  int row = model.cursor_row + rows;
  if (column < 1 || column > 80 || row < model.window_top ||
      row > model.window_bottom) {
    return;
  }
  model.cursor_column = column;
  model.cursor_row = row;
}

void SelectGraphics(AnsiState& ansi, ScreenModel& model, const int* p, int parameters) {
  for (int k = 1; k <= parameters; ++k) {
    int v = p[k];
    if (v == 0) {
      model.attribute = 0x07;
      ansi.bold = false;
      ansi.blink = false;
    } else if (v == 1) {
      ansi.bold = true;
      if (Foreground(model) < 8) ModelSetForeground(model, Foreground(model) + 8);
    } else if (v == 2) {
      ansi.bold = false;
      if (Foreground(model) > 8) ModelSetForeground(model, Foreground(model) - 8);
    } else if (v == 5 || v == 6) {
      ansi.blink = true;
      model.attribute |= 0x80;
    } else if (v >= 30 && v <= 37) {
      ModelSetForeground(model, PcColour(v - 30) + (ansi.bold ? 8 : 0) +
                           (ansi.blink ? 128 : 0));
    } else if (v >= 40 && v <= 47) {
      ModelSetBackground(model, PcColour(v - 40));
    }
  }
}

void CarryOut(AnsiState& ansi, ScreenModel& model) {
  // Parameters from buffer[1..count-1]: at most two digits each, a missing
  // one is 1.
  int p[kBufferSize + 1];
  for (int& v : p) v = 1;
  int k = 1;
  int digits = 0;
  for (int i = 1; i < ansi.count; ++i) {
    char c = ansi.buffer[i];
    if (c >= '0' && c <= '9') {
      if (digits == 0) {
        p[k] = c - '0';
      } else if (digits == 1) {
        p[k] = p[k] * 10 + (c - '0');
      }
      if (digits < 2) ++digits;
    } else if (c == ';') {
      if (digits == 0) p[k] = 1;
      ++k;
      digits = 0;
    }
  }
  switch (ansi.buffer[ansi.count]) {
    case 'A': MoveBy(model, 0, -p[1]); break;
    case 'B': MoveBy(model, 0, p[1]); break;
    case 'C': MoveBy(model, p[1], 0); break;
    case 'D': MoveBy(model, -p[1], 0); break;
    case 'H':
    case 'f': ModelGotoXY(model, p[2], p[1]); break;
    case 'J':
      if (p[1] == 2) ModelClearWindow(model);
      break;
    case 'K':
      if (model.cursor_row < 1 || model.cursor_row > 25) break;
      for (int column = std::max(model.cursor_column, 1); column <= 80; ++column) {
        model.cells[model.cursor_row - 1][column - 1] = {' ', model.attribute};
      }
      break;
    case 's':
      ansi.saved_column = model.cursor_column;
      ansi.saved_row = WindowRow(model);
      break;
    case 'u': ModelGotoXY(model, ansi.saved_column, ansi.saved_row); break;
    case 'm': SelectGraphics(ansi, model, p, k); break;
    default: break;  // "N" does nothing
  }
}

}  // namespace

void AnsiPut(AnsiState& ansi, ScreenModel& model, char c) {
  if (c == '\x1b') {
    ansi.state = 1;  // from any state; buffer and count stay as they are
  } else if (c == '[' && ansi.state == 1) {
    ansi.state = 2;
  } else if (ansi.state == 2) {
    ++ansi.count;
    ansi.buffer[ansi.count] = c;
    if (ansi.count < kBufferSize && IsFinal(c)) {
      CarryOut(ansi, model);
      ansi.state = 0;
      ansi.count = 0;
    } else if (ansi.count >= kBufferSize) {
      ansi.state = 0;
      ansi.count = 0;
    }
  } else {
    ansi.state = 0;
    ModelDrawChar(model, static_cast<uint8_t>(c));
  }
}

void LocalAnsiReset() { local_ansi = AnsiState(); }

void LocalAnsiPut(char c) { AnsiPut(local_ansi, screen, c); }
