// The sysop's side of a visit: the 80 x 25 screen model with its local ANSI
// interpreter, the status line, the screen save for the shell, the painter
// that shows the model on a terminal, and the sysop's keyboard. Everything
// sent to the caller is fed to LocalAnsiPut as well; the model is the single
// truth of what the sysop sees.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct ScreenCell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
};

struct ScreenModel {
  ScreenCell cells[25][80];   // [row - 1][column - 1]
  int cursor_column = 1;      // 1-based
  int cursor_row = 1;
  uint8_t attribute = 0x07;   // bits 0-3 fg, 4-6 bg, 7 blink
  int window_top = 1;         // the text window, rows inclusive
  int window_bottom = 25;
  unsigned bell_count = 0;    // BEL bytes drawn so far; the painter rings on change
};
extern ScreenModel screen;

// An ANSI interpreter's state between bytes.
struct AnsiState {
  int state = 0;  // 0 plain text, 1 ESC seen, 2 inside ESC "["
  char buffer[20 + 1] = {};  // 1-based, as collected
  int count = 0;
  bool bold = false;
  bool blink = false;
  int saved_column = 1;
  int saved_row = 1;
};
// Draws one byte of an ANSI stream on a model (the sysop's or the
// caller's), ansi keeping the interpreter's state.
void AnsiPut(AnsiState& ansi, ScreenModel& model, char c);

// The local ANSI interpreter: AnsiPut on the sysop's screen.
void LocalAnsiReset();
void LocalAnsiPut(char c);

// The drawing operations on a given model (the sysop's or the caller's);
// the Console ones below work on the sysop's screen.
void ModelSetWindow(ScreenModel& model, int top_row, int bottom_row);
void ModelClearWindow(ScreenModel& model);
void ModelGotoXY(ScreenModel& model, int column, int row);
void ModelSetForeground(ScreenModel& model, int v);
void ModelSetBackground(ScreenModel& model, int b);
void ModelDrawChar(ScreenModel& model, uint8_t c);

// Console operations on the model.
void ConsoleSetWindow(int top_row, int bottom_row);  // full width always
void ConsoleClearWindow();        // blanks in the current attribute, cursor top left
void ConsoleGotoXY(int column, int row);            // 1-based, inside the window
void ConsoleSetForeground(int v); // attribute rules of the interpreter
void ConsoleSetBackground(int b);
void ConsoleWriteLocal(std::string_view text);     // draw text on the local screen only
// Draws one plain byte at the cursor: BEL rings, BS, LF (scrolling the
// window at its bottom) and CR move the cursor, every other byte is drawn as
// its glyph in the current attribute and the cursor advances, wrapping at
// the right edge. The local ANSI interpreter draws through it.
void ConsoleDrawChar(uint8_t c);
// Writes straight into the cells, no cursor movement, no window, no scroll.
void ConsolePutText(int column, int row, std::string_view text, uint8_t attribute);
// The text of one row as CP437 bytes (80 characters), for tests and tools.
std::string ConsoleRowText(int row);

// The screen save used around the sysop's shell.
struct ScreenSave {
  uint8_t column = 1, row = 1, attribute = 7;
  uint8_t cells[4000] = {};
  void Save();
  void Restore();
};

// The painter: shows the model on a terminal (local mode). Only changed
// cells are repainted; CP437 glyphs go out as UTF-8 when the locale is
// UTF-8, as raw bytes otherwise.
void ConsoleAttachTerminal(int out_fd);
void ConsolePaint();             // repaint what changed since the last paint
// The next paint clears the terminal and paints everything again (after the
// terminal was resized or written to by something else).
void ConsoleRepaint();
void ConsoleDetachTerminal();    // leave the terminal as a normal screen
// The painter's core, a pure function: the bytes that turn a terminal
// showing `shown` (its cells, its cursor, and in `attribute` the colours the
// terminal is set to) into one showing `now`; `shown` is updated to match.
// Nothing is emitted when nothing changed.
std::string PaintDiff(ScreenModel& shown, const ScreenModel& now, bool utf8);
// Clears the terminal and paints every cell; `shown` then matches `now`.
std::string PaintFull(ScreenModel& shown, const ScreenModel& now, bool utf8);
// True when the user's locale (LC_ALL, LC_CTYPE, LANG) uses UTF-8.
bool LocaleIsUtf8();

// The sysop's keyboard (local mode only): raw bytes from the terminal
// decoded into PC key codes.
// Takes the keys of in_fd (-1: none) and empties the decoder. The caller
// puts the terminal in raw mode and reads the fd; UTF-8 input is expected
// when the locale is UTF-8, CP437 or other single bytes otherwise.
void ConsoleAttachKeyboard(int in_fd);
int ConsoleKeyboardFd();         // -1 when there is no keyboard
// Empties the decoder and its queue; utf8 says how bytes 80h-FFh arrive.
void ConsoleKeyboardReset(bool utf8);
// Feeds raw terminal bytes into the decoder (called when the fd is
// readable); decoded keys queue up.
void ConsoleKeyboardFeed(std::string_view bytes);
// True while the decoder holds the start of a sequence (a lone ESC, part of
// an escape sequence or of a UTF-8 character): wait a short while (about
// 50 ms) for the rest, then call ConsoleKeyboardTimeout.
bool ConsoleKeyboardPending();
// Decodes a lone ESC once its short wait has passed (ESC O alone is Alt-O);
// any other unfinished sequence is dropped.
void ConsoleKeyboardTimeout();
bool ConsoleKeyWaiting();
// The next key: an ordinary key as its byte (0-255), an extended key as
// 0x100 + its scan code. -1 when none is waiting.
int ConsoleReadKey();
constexpr int kConsoleExtendedKey = 0x100;
