// Output to both sides: every byte goes to the local ANSI interpreter and,
// when a caller is on the line, to the port, which collects it and writes
// it in blocks at the next wait. Pipe and backtick codes become colours.
#include <algorithm>
#include <string>
#include <vector>

#include "door/door.h"
#include "door/door_internal.h"
#include "door/game_text.h"
#include "door/local_console.h"
#include "door/node_socket.h"
#include "platform/files.h"
#include "platform/pc_colours.h"
#include "platform/serial_port.h"

using namespace door_internal;


namespace {

// What a foreground code sends: a colour 0-7 after a reset ("\x1b[0;34m",
// which also clears the background and blink), a bright one after bold
// alone ("\x1b[1;34m"), which keeps them.
std::string ForegroundSgr(int colour) {
  std::string out = colour >= 8 ? "\x1b[1;3" : "\x1b[0;3";
  out += static_cast<char>('0' + AnsiColour(colour));
  out += 'm';
  return out;
}

// The colour of a backtick code, or -1 when the character makes none.
int BacktickColour(char c) {
  if (c >= '1' && c <= '9') return c - '0';
  switch (c) {
    case '0': return 10;
    case '!': return 11;
    case '@': return 12;
    case '#': return 13;
    case '$': return 14;
    case '%': return 15;
    default: return -1;
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// What may begin a code: the pipe, the grave accent, and the mark that
// makes the byte after it text.
constexpr char kCodeStartBytes[] = {'`', '|', kLiteralMark};
constexpr std::string_view kCodeStarts(kCodeStartBytes, sizeof kCodeStartBytes);

// The columns a text piece of ReadPipeCode takes: a marked byte shows as
// one, its mark as none.
size_t ShownWidth(std::string_view piece) {
  return piece[0] == kLiteralMark ? piece.size() - 1 : piece.size();
}

// Positions of the visible characters of coded text (as StripCodes keeps
// them).
std::string::size_type NextVisible(std::string_view text, size_t i) {
  while (i < text.size()) {
    if (text[i] == kLiteralMark) {
      if (i + 1 < text.size()) return i + 1;
      ++i;
    } else if (text[i] == '|') {
      i += 3;
    } else if (text[i] == '`') {
      i += 2;
    } else {
      return i;
    }
  }
  return std::string::npos;
}

// The text shown in `width` columns, as WritePiped shows it: codes are
// kept, text past the width is dropped, and the fill makes up the rest. A
// bar or backtick that starts no code shows as text and counts as such, so
// a name such as "50|50" or one ending in "|1" still fills its box. A
// two-byte text piece ("`x") that does not fit is dropped whole: its first
// byte alone could start a code with what follows.
std::string Pad(std::string_view text, int width, char fill) {
  if (width < 0) width = 0;
  std::string out;
  int shown = 0;
  for (size_t i = 0; i < text.size();) {
    PipeCode code = ReadPipeCode(text, i);
    std::string_view piece = text.substr(i, code.length);
    i += code.length;
    if (code.kind != PipeCode::kText) {
      out.append(piece);
      continue;
    }
    bool plain = piece[0] != '`' && piece[0] != '|' && piece[0] != kLiteralMark;
    size_t room = static_cast<size_t>(width - shown);
    if (plain) {
      size_t taken = std::min(piece.size(), room);
      out.append(piece.substr(0, taken));
      shown += static_cast<int>(taken);
    } else if (ShownWidth(piece) <= room) {
      out.append(piece);
      shown += static_cast<int>(ShownWidth(piece));
    }
  }
  out.append(static_cast<size_t>(width - shown), fill);
  return out;
}

}  // namespace

int LinesOnPage() { return ThisVisit().line_count; }

void SetLinesOnPage(int lines) { ThisVisit().line_count = static_cast<uint8_t>(lines); }

void SendRaw(std::string_view text) {
  for (char c : text) LocalAnsiPut(c);
  SendToCaller(text);
}

void SendLineRaw(std::string_view text) {
  SendRaw(text);
  SendRaw("\r\n");
  ++ThisVisit().line_count;
}

void WritePiped(std::string_view text) {
  size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    PipeCode code = ReadPipeCode(text, i);
    switch (code.kind) {
      case PipeCode::kText:
        SendRaw(text.substr(i + (text[i] == kLiteralMark ? 1 : 0),
                            code.length - (text[i] == kLiteralMark ? 1 : 0)));
        break;
      case PipeCode::kForeground: SetForeground(code.colour); break;
      case PipeCode::kBackground: SetBackground(code.colour); break;
      case PipeCode::kClearScreen: ClearScreen(); break;
      case PipeCode::kLineBreak: SendLineRaw(""); break;
    }
    i += code.length;
  }
}

PipeCode ReadPipeCode(std::string_view text, size_t i) {
  size_t n = text.size();
  char c = text[i];
  if (c == kLiteralMark) return {PipeCode::kText, 0, i + 1 < n ? size_t{2} : size_t{1}};
  if (c == '`' && i + 1 < n) {
    int colour = BacktickColour(text[i + 1]);
    if (colour >= 0) return {PipeCode::kForeground, colour, 2};
    return {PipeCode::kText, 0, 2};
  }
  if (c == '|' && i + 2 < n) {
    char a = text[i + 1], b = text[i + 2];
    int number = IsDigit(a) && IsDigit(b) ? (a - '0') * 10 + (b - '0') : -1;
    if (number >= 0 && number <= 15) return {PipeCode::kForeground, number, 3};
    if (number >= 16 && number <= 23) return {PipeCode::kBackground, number - 16, 3};
    if (a == 'C' && b == 'L') return {PipeCode::kClearScreen, 0, 3};
    if (a == 'C' && b == 'R') return {PipeCode::kLineBreak, 0, 3};
    return {PipeCode::kText, 0, 1};
  }
  // Plain text up to the next possible code, in one piece.
  size_t end = std::min(text.find_first_of(kCodeStarts, i + 1), n);
  return {PipeCode::kText, 0, end - i};
}

void WritePipedLine(std::string_view text) {
  WritePiped(text);
  SendRaw("\r\n");
  ++ThisVisit().line_count;
}

void ClearScreen() {
  ConsoleClearWindow();
  // For the caller's terminal only; the local screen was cleared above. An
  // ANSI terminal is erased and homed: many of today's terminals take a
  // form feed for a line feed.
  SendToCaller(caller.ansi == 1 ? "\x1b[2J\x1b[H" : "\x0c");
  ThisVisit().line_count = 1;
}

void Backspace(int count) {
  for (int i = 0; i < count; ++i) SendRaw("\b \b");
}

int CurrentForeground() { return screen.attribute & 0x0F; }
int CurrentBackground() { return (screen.attribute >> 4) & 0x07; }

void SetForeground(int colour) { SetColour(colour, CurrentBackground()); }
void SetBackground(int colour) { SetColour(CurrentForeground(), colour); }

void SetColour(int foreground, int background) {
  if (caller.ansi != 1) return;
  if (foreground >= 0 && foreground <= 15) SendRaw(ForegroundSgr(foreground));
  if (background >= 0 && background <= 7) SendRaw(BackgroundSgr(background));
}

void MoveCursor(int column, int row) {
  if (caller.ansi != 1) return;
  SendRaw("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
}

namespace door_internal {

std::string CallerRedrawBytes(const ScreenModel& model, int rows) {
  std::string out;
  uint8_t pen = 0x07;
  out += AttributeSgr(pen);
  out += "\x1b[2J\x1b[H";
  for (int row = 1; row <= rows; ++row) {
    const ScreenCell* cells = model.cells[row - 1];
    // What the clear left (blanks on black) need not be sent again.
    int last = 80;
    while (last > 0 && (cells[last - 1].ch == ' ' || cells[last - 1].ch == 0) &&
           (cells[last - 1].attr & 0x70) == 0) {
      --last;
    }
    if (last == 0) continue;
    out += "\x1b[" + std::to_string(row) + "H";
    for (int column = 1; column <= last; ++column) {
      const ScreenCell& cell = cells[column - 1];
      if (cell.attr != pen) {
        pen = cell.attr;
        out += AttributeSgr(pen);
      }
      // A control byte would move the cursor rather than show.
      bool control = cell.ch < 0x20 || cell.ch == 0x7F;
      out += control ? ' ' : static_cast<char>(cell.ch);
    }
  }
  out += "\x1b[" + std::to_string(model.cursor_row) + ";" +
         std::to_string(model.cursor_column) + "H";
  if (model.attribute != pen) out += AttributeSgr(model.attribute);
  return out;
}

}  // namespace door_internal

void BlankLines(int count) {
  for (int i = 0; i < count; ++i) SendLineRaw("");
}

namespace {

// True when an SGR sequence's parameters (between "ESC [" and "m") reset
// the colours and set no background after the reset: "", "0", "0;1;32".
bool ResetsWithoutBackground(std::string_view parameters) {
  bool reset = false;
  size_t start = 0;
  for (;;) {
    size_t end = std::min(parameters.find(';', start), parameters.size());
    std::string_view field = parameters.substr(start, end - start);
    if (field.empty() || field == "0") {
      reset = true;
    } else if (field == "48" || field == "49" ||
               (field.size() == 2 && field[0] == '4' && field[1] >= '0' && field[1] <= '7') ||
               (field.size() == 3 && field.substr(0, 2) == "10")) {
      reset = false;  // a background of its own
    }
    if (end == parameters.size()) return reset;
    start = end + 1;
  }
}

// Sends a piece of a screen file: the local screen gets it as stored, the
// caller as ScreenFileForCaller makes it.
void SendScreenFile(std::string_view bytes) {
  for (char c : bytes) LocalAnsiPut(c);
  SendToCaller(ScreenFileForCaller(bytes, caller.ansi == 1));
}

}  // namespace

std::string ScreenFileForCaller(std::string_view bytes, bool ansi) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    if (bytes[i] != '\x1b') {
      out.push_back(bytes[i++]);
      continue;
    }
    // ESC "[" parameters, intermediates, one final byte; ESC and one byte.
    size_t end = i + 1;
    bool csi = end < bytes.size() && bytes[end] == '[';
    // CSI: parameters and intermediates (20h-3Fh); other escapes:
    // intermediates (20h-2Fh, as in ESC "(" "B"); then one final byte.
    uint8_t last_inner = csi ? 0x3F : 0x2F;
    if (csi) ++end;
    while (end < bytes.size() && static_cast<uint8_t>(bytes[end]) >= 0x20 &&
           static_cast<uint8_t>(bytes[end]) <= last_inner) {
      ++end;
    }
    if (end < bytes.size()) ++end;
    std::string_view sequence = bytes.substr(i, end - i);
    i = end;
    if (!ansi) continue;
    out.append(sequence);
    if (csi && sequence.size() >= 3 && sequence.back() == 'm' &&
        ResetsWithoutBackground(sequence.substr(2, sequence.size() - 3))) {
      out.append(BackgroundSgr(0));
    }
  }
  return out;
}

void DisplayFile(const std::string& name, bool pause) {
  ThisVisit().line_count = 1;
  std::string file = name;
  if (name.find('.') == std::string::npos) {
    file = caller.ansi == 1 && FileExists(name + ".ans") ? name + ".ans"
                                                           : name + ".asc";
  }
  std::string bytes;
  if (!ReadGameText(file, bytes)) return;
  size_t start = 0;  // the part not sent yet
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1a') {  // Ctrl-Z ends a DOS text file
      bytes.resize(i);
      break;
    }
    if (bytes[i] != '\n' || !pause) continue;
    ++ThisVisit().line_count;
    // A page length of 0 (a drop file that gives none) means no paging.
    if (caller.page_length == 0 || ThisVisit().line_count < caller.page_length) continue;
    SendScreenFile(std::string_view(bytes).substr(start, i + 1 - start));
    start = i + 1;
    int answer = hooks.more_prompt ? hooks.more_prompt() : 1;
    if (answer == 2) return;
    if (answer == 3) pause = false;
    ThisVisit().line_count = 1;
  }
  if (start < bytes.size()) SendScreenFile(std::string_view(bytes).substr(start));
}

std::vector<int> ShownLineWidths(std::string_view text) {
  std::vector<int> widths{0};
  for (size_t i = 0; i < text.size();) {
    PipeCode code = ReadPipeCode(text, i);
    if (code.kind == PipeCode::kText) {
      widths.back() += static_cast<int>(ShownWidth(text.substr(i, code.length)));
    } else if (code.kind == PipeCode::kClearScreen ||
               code.kind == PipeCode::kLineBreak) {
      widths.push_back(0);
    }
    i += code.length;
  }
  return widths;
}

std::string StripCodes(std::string_view text) {
  std::string out;
  for (size_t i = NextVisible(text, 0); i != std::string::npos;
       i = NextVisible(text, i + 1)) {
    out.push_back(text[i]);
  }
  return out;
}

std::string CallerText(std::string_view text) {
  std::string kept;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) kept += c;
  }
  std::string out;
  for (size_t i = 0; i < kept.size();) {
    PipeCode code = ReadPipeCode(kept, i);
    std::string_view piece = std::string_view(kept).substr(i, code.length);
    i += code.length;
    // A colour stays a colour. A screen clear or line break is shown as
    // the characters typed, and so is a bar or grave accent at the end,
    // which the text shown after it could complete into a code.
    bool colour = code.kind == PipeCode::kForeground || code.kind == PipeCode::kBackground;
    bool at_end = i == kept.size() && (piece[0] == '|' || piece[0] == '`');
    if (!colour && (code.kind != PipeCode::kText || at_end)) out += kLiteralMark;
    out.append(piece);
  }
  return out;
}

std::string PadVisible(std::string_view text, int width) {
  return Pad(text, width, ' ');
}

std::string PadVisibleDots(std::string_view text, int width) {
  return Pad(text, width, '.');
}

std::string CapitaliseWords(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    bool word_start = i == 0 || text[i - 1] == ' ';
    out.push_back(word_start ? ToUpper(text[i]) : ToLower(text[i]));
  }
  return out;
}

void FlushOutput() {
  if (ThisVisit().line.port) ThisVisit().line.port->Flush();
  if (ThisVisit().console.painted) ConsolePaint();
  NodeSendScreen();
}
