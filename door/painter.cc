// The painter: shows the screen model on the sysop's terminal. It keeps a
// copy of what the terminal shows and sends only the cells that changed,
// with as few cursor moves and colour changes as it can, in one write.
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>

#include "door/cp437.h"
#include "door/local_console.h"
#include "platform/pc_colours.h"

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
// The longest run of unchanged cells printed again instead of jumping.
constexpr int kMaxReprintGap = 4;
// How long a paint waits for a terminal that does not take its bytes.
constexpr int kWriteWaitMs = 1000;

struct Terminal {
  int fd = -1;
  bool utf8 = true;
  bool fresh = true;  // nothing painted since the attach
  ScreenModel shown;
};

Terminal terminal;

// Rows are compared as bytes: a cell is its two bytes and nothing else.
static_assert(sizeof(ScreenCell) == 2);

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

// Sets every colour from scratch: reset, then bright or normal foreground,
// background and blink. Unlike the caller's codes (ColourSgr), a bright
// foreground is its own colour number, 90-97, not bold on 30-37.
void AppendColours(std::string& out, uint8_t attribute) {
  int foreground = attribute & 0x0F;
  out += "\x1b[0;";
  AppendNumber(out, (foreground >= 8 ? 90 : 30) + AnsiColour(foreground));
  out += ';';
  AppendNumber(out, 40 + AnsiColour((attribute >> 4) & 7));
  if (attribute & 0x80) out += ";5";
  out += 'm';
}

void AppendMove(std::string& out, int column, int row) {
  out += "\x1b[";
  if (row != 1 || column != 1) {
    AppendNumber(out, row);
    if (column != 1) {
      out += ';';
      AppendNumber(out, column);
    }
  }
  out += 'H';
}

void AppendGlyph(std::string& out, uint8_t ch, bool utf8) {
  if (ch == 0) {
    out += ' ';
  } else if (utf8) {
    AppendUtf8(out, Cp437ToUnicode(ch));
  } else if (ch < 0x20 || ch == 0x7F) {
    // A control byte sent raw would move the terminal's cursor or worse.
    out += '.';
  } else {
    // What a locale that is not UTF-8 makes of bytes 80h-FFh is not known
    // (Latin-1 letters, controls, or pieces of characters that shift the
    // columns): the art goes out as ASCII stand-ins, one column each.
    out += Cp437AsciiStandIn(ch);
  }
}

bool SameCell(const ScreenCell& a, const ScreenCell& b) {
  return a.ch == b.ch && a.attr == b.attr;
}

// Paints cell (column, row) of `now`, tracking the terminal's cursor in
// `shown`; column 0 there means the position is unknown (after the last
// column, where terminals differ in where the cursor sits).
void PaintCell(std::string& out, ScreenModel& shown, const ScreenModel& now,
               int column, int row, bool utf8) {
  const ScreenCell& cell = now.cells[row - 1][column - 1];
  if (shown.cursor_row != row || shown.cursor_column != column) {
    int gap = column - shown.cursor_column;
    bool reprint = shown.cursor_row == row && shown.cursor_column > 0 &&
                   gap > 0 && gap <= kMaxReprintGap;
    for (int c = shown.cursor_column; reprint && c < column; ++c) {
      reprint = now.cells[row - 1][c - 1].attr == shown.attribute &&
                SameCell(now.cells[row - 1][c - 1], shown.cells[row - 1][c - 1]);
    }
    if (reprint) {
      for (int c = shown.cursor_column; c < column; ++c) {
        AppendGlyph(out, now.cells[row - 1][c - 1].ch, utf8);
      }
    } else {
      AppendMove(out, column, row);
    }
  }
  if (cell.attr != shown.attribute) {
    AppendColours(out, cell.attr);
    shown.attribute = cell.attr;
  }
  AppendGlyph(out, cell.ch, utf8);
  shown.cells[row - 1][column - 1] = cell;
  shown.cursor_row = row;
  shown.cursor_column = column < kColumns ? column + 1 : 0;
}

void Finish(std::string& out, ScreenModel& shown, const ScreenModel& now) {
  if (now.bell_count != shown.bell_count) {
    out += '\a';
    shown.bell_count = now.bell_count;
  }
  int column = std::min(std::max(now.cursor_column, 1), kColumns);
  int row = std::min(std::max(now.cursor_row, 1), kRows);
  if (shown.cursor_column != column || shown.cursor_row != row) {
    AppendMove(out, column, row);
    shown.cursor_column = column;
    shown.cursor_row = row;
  }
  shown.window_top = now.window_top;
  shown.window_bottom = now.window_bottom;
}

// Writes everything, waiting (a little) on a terminal set to non-blocking.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n >= 0) {
      done += static_cast<size_t>(n);
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      struct pollfd ready = {fd, POLLOUT, 0};
      if (poll(&ready, 1, kWriteWaitMs) <= 0) return false;
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string PaintDiff(ScreenModel& shown, const ScreenModel& now, bool utf8) {
  std::string out;
  for (int row = 1; row <= kRows; ++row) {
    if (std::memcmp(shown.cells[row - 1], now.cells[row - 1],
                    sizeof now.cells[0]) == 0) {
      continue;  // most rows are unchanged between two paints
    }
    for (int column = 1; column <= kColumns; ++column) {
      if (!SameCell(shown.cells[row - 1][column - 1],
                    now.cells[row - 1][column - 1])) {
        PaintCell(out, shown, now, column, row, utf8);
      }
    }
  }
  Finish(out, shown, now);
  return out;
}

std::string PaintFull(ScreenModel& shown, const ScreenModel& now, bool utf8) {
  std::string out;
  out.reserve(kRows * kColumns * 3 + 256);
  out += "\x1b[0m\x1b[2J\x1b[H";
  shown.cursor_column = 1;
  shown.cursor_row = 1;
  shown.attribute = now.cells[0][0].attr;
  AppendColours(out, shown.attribute);
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      PaintCell(out, shown, now, column, row, utf8);
    }
  }
  shown.bell_count = now.bell_count;
  Finish(out, shown, now);
  return out;
}

bool LocaleIsUtf8() {
  // Ask the user's locale without leaving it set: the game's own text
  // handling stays in the "C" locale.
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  std::string previous = current ? current : "C";
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "")) {
    const char* codeset = nl_langinfo(CODESET);
    utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 ||
                       std::strcmp(codeset, "utf8") == 0);
  }
  std::setlocale(LC_CTYPE, previous.c_str());
  return utf8;
}

void ConsoleAttachTerminal(int out_fd) {
  terminal.fd = out_fd;
  terminal.utf8 = LocaleIsUtf8();
  terminal.fresh = true;
}

void ConsolePaint() {
  if (terminal.fd < 0) return;
  std::string bytes;
  if (terminal.fresh) {
    bytes = PaintFull(terminal.shown, screen, terminal.utf8);
    terminal.fresh = false;
  } else {
    bytes = PaintDiff(terminal.shown, screen, terminal.utf8);
  }
  // After a failed write the terminal shows something unknown: paint it
  // whole next time. (A terminal that is gone is the door's to notice.)
  if (!bytes.empty() && !WriteAll(terminal.fd, bytes)) terminal.fresh = true;
}

void ConsoleRepaint() { terminal.fresh = true; }

void ConsoleDetachTerminal() {
  if (terminal.fd < 0) return;
  ConsolePaint();
  // Default colours and the cursor shown. The cursor stays where the model
  // has it: the door puts it on a fresh line below what should stay
  // visible (the last screen at the end, the shell's note before a shell),
  // so that is where the shell's prompt appears.
  WriteAll(terminal.fd, "\x1b[0m\x1b[?25h");
  terminal.fd = -1;
  terminal.fresh = true;
}
