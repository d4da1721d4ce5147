// The caller's terminal: whether it takes UTF-8, found out at start-up by
// the cursor positions it reports, and the translation of the game's CP437
// bytes on their way to it. The game's byte stream, the local screen and
// the stored files stay CP437; only the bytes on the caller's line change.
#include <algorithm>
#include <string>

#include "door/cp437.h"
#include "door/door.h"
#include "door/door_internal.h"
#include "platform/clock.h"
#include "platform/serial_port.h"

using namespace door_internal;

namespace {

// The whole answer of a terminal that reports cursor positions is waited
// for at most this long (times the answer scale: a line that never answers
// costs the whole of it).
constexpr int kProbeWaitMs = 500;
// The probe: a position report, one two-byte UTF-8 character (e acute),
// another report. A UTF-8 terminal moves one column for it, a single-byte
// terminal two. Then the cursor as far down and right as it goes and a
// third report: the screen's rows.
constexpr char kProbe[] = "\x1b[6n\xc3\xa9\x1b[6n\x1b[999;999H\x1b[6n";

// The UTF-8 form of every byte 80h-FFh, built once.
const std::string* HighByteTable() {
  static const std::string* table = [] {
    auto* t = new std::string[128];
    for (int b = 0x80; b <= 0xFF; ++b) {
      AppendUtf8(t[b - 0x80], Cp437ToUnicode(static_cast<uint8_t>(b)));
    }
    return t;
  }();
  return table;
}

// Bytes below 80h keep their meaning on the line (ASCII text, and CR, LF,
// BS, BEL and ESC as the controls they are); 80h-FFh become the Unicode
// characters they show on a PC screen.
std::string Cp437ForUtf8Terminal(std::string_view bytes) {
  const std::string* table = HighByteTable();
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  for (char c : bytes) {
    auto b = static_cast<uint8_t>(c);
    if (b < 0x80) {
      out.push_back(c);
    } else {
      out += table[b - 0x80];
    }
  }
  return out;
}

struct Report {
  int row = 0;
  int column = 0;
};

// Reads the caller's line until `wanted` cursor position reports have come
// or the probe's time is up; other keys typed meanwhile stay queued.
int ReadReports(Report* reports, int wanted) {
  int got = 0;
  int seen = ThisVisit().line.keys.reports;
  // A test's port holds all its bytes already: nothing more is waited for.
  int64_t deadline = MonotonicMs() + (ThisVisit().clock.test_delays ? 0 : AnswerWaitMs(kProbeWaitMs));
  for (;;) {
    // One byte at a time, so two reports in one read are both seen.
    while (got < wanted && ThisVisit().line.port->CharReady()) {
      FeedCallerByte(static_cast<char>(ThisVisit().line.port->ReadChar()));
      if (ThisVisit().line.keys.reports != seen) {
        seen = ThisVisit().line.keys.reports;
        reports[got++] = {ThisVisit().line.keys.report_row, ThisVisit().line.keys.report_column};
      }
    }
    if (got >= wanted || MonotonicMs() >= deadline || CallerGone()) return got;
    Wait(deadline);
  }
}

}  // namespace

bool CallerUsesUtf8() { return ThisVisit().line.utf8; }

int CallerScreenRows() {
  SerialPort* port = ThisVisit().line.port;
  if (caller.local_mode || !port) return 0;
  // What the line says now (a resized window), then what the terminal
  // answered at the start, then what the BBS wrote. Asked once: on a pty
  // each ask is a system call, and every piece sent asks.
  int window_rows = port->WindowRows();
  if (window_rows > 0) return window_rows;
  if (ThisVisit().line.probe_rows > 0) return ThisVisit().line.probe_rows;
  return caller.screen_length;
}

namespace door_internal {

void SendToCaller(std::string_view bytes) {
  if (caller.local_mode || !ThisVisit().line.port) return;
  if (caller.ansi == 1) {
    CallerLine& line = ThisVisit().line;
    int rows = CallerScreenRows();
    if (rows < 1 || rows > 25) rows = 25;  // the game's screens are 25 rows
    if (line.shown.window_bottom != rows) {
      line.shown.window_bottom = rows;
      line.shown.cursor_row = std::min(line.shown.cursor_row, rows);
    }
    for (char c : bytes) AnsiPut(line.shown_ansi, line.shown, c);
  }
  if (ThisVisit().line.utf8) {
    ThisVisit().line.port->SendBlock(Cp437ForUtf8Terminal(bytes));
  } else {
    ThisVisit().line.port->SendBlock(bytes);
  }
}

void FindCallerCharset(CallerCharset given) {
  ThisVisit().line.utf8 = given == CallerCharset::kUtf8;
  ResetCallerKeys();
  if (given != CallerCharset::kFind || caller.ansi != 1 ||
      caller.local_mode || !ThisVisit().line.port) {
    return;
  }
  // Straight to the line: the probe is no part of the game's screen.
  ThisVisit().line.port->SendBlock(kProbe);
  ThisVisit().line.port->Flush();
  Report reports[3];
  int got = ReadReports(reports, 3);
  if (got == 3) ThisVisit().line.probe_rows = reports[2].row;
  int width = 2;  // what the character took; a silent terminal is CP437
  if (got >= 2 && reports[1].row == reports[0].row) {
    width = reports[1].column - reports[0].column;
    ThisVisit().line.utf8 = width == 1;
  }
  // Nothing of the probe stays visible: blanks over the character, and the
  // cursor back where it was.
  if (width < 1 || width > 2) width = 2;
  std::string erase;
  if (got >= 1) {
    std::string back = "\x1b[" + std::to_string(reports[0].row) + ";" +
                       std::to_string(reports[0].column) + "H";
    erase = back + std::string(static_cast<size_t>(width), ' ') + back;
  } else {
    erase = "\b\b  \b\b";
  }
  // Not flushed: the erase goes out with the first screen, in one write.
  ThisVisit().line.port->SendBlock(erase);
  ThisVisit().line.keys.utf8 = ThisVisit().line.utf8;
}

}  // namespace door_internal
