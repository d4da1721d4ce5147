// Keys from both sides merged into one stream, and the prompts built on it.
// GetKey waits in the door's one wait (door/wait.cc), which supervises the
// visit meanwhile, and runs the sysop's Alt keys as they come.
#include <cstdio>
#include <string>

#include "door/door.h"
#include "door/door_internal.h"
#include "door/local_console.h"
#include "door/node_socket.h"
#include "door/sysop_log.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "platform/signals.h"

using namespace door_internal;

namespace {

bool IsNavigationScan(int scan) {
  switch (scan) {
    case kKeyHome: case kKeyUp: case kKeyPgUp: case kKeyLeft: case kKeyRight:
    case kKeyEnd: case kKeyDown: case kKeyPgDn: case kKeyDel:
      return true;
    default:
      return false;
  }
}

void RedrawStatus() { hooks.draw_status_line(ThisVisit().console.status_help); }

// True when a decoded key from the caller is waiting. A sequence under way
// is left to finish, or to run out in the wait.
bool CallerKeyReady() {
  if (caller.local_mode || !ThisVisit().line.port) return false;
  TakeCallerBytes();
  return KeyDecoderKeyWaiting(ThisVisit().line.keys);
}

// The sysop's commands. Only Alt-Z is taken from the door's own terminal in
// a visit started from a drop file: that terminal may belong to someone
// other than the sysop. A watcher on the node's socket is the sysop (the
// door's own user or root) and has every command but the shell, which
// would run on the door's terminal, not the watcher's.
void RunSysopCommand(int scan, bool from_watcher) {
  if (scan == 0x2C) {
    ThisVisit().console.status_help = !ThisVisit().console.status_help;
    RedrawStatus();
    return;
  }
  if (!ThisVisit().console.sysop_keys && !from_watcher) return;
  switch (scan) {
    case 0x24:
      if (!from_watcher) hooks.shell_to_dos();
      break;
    case 0x25:
      LogSysopAction("kick", from_watcher);
      hooks.kick_caller();
      break;
    case 0x2E:
      if (!ThisVisit().console.in_chat) {
        ThisVisit().console.in_chat = true;
        LogSysopAction("chat start", from_watcher);
        hooks.sysop_chat();
        LogSysopAction("chat end", from_watcher);
        ThisVisit().console.in_chat = false;
      }
      break;
    case 0x82:
      if (MinutesLeft() > 1) {
        SetTimeLimit(MinutesLeft() - 1);
        LogSysopAction("time -1 minute, " + std::to_string(MinutesLeft()) + " left", from_watcher);
        RedrawStatus();
      }
      break;
    case 0x83:
      if (MinutesLeft() < 1440) {
        SetTimeLimit(MinutesLeft() + 1);
        LogSysopAction("time +1 minute, " + std::to_string(MinutesLeft()) + " left", from_watcher);
        RedrawStatus();
      }
      break;
    default: break;
  }
}

// A decoded caller key as the local keyboard's codes: the WordStar control
// keys (Ctrl-E up, Ctrl-X down, ...) as their scan codes, the cursor and
// editing keys as theirs; -1 for a key that has none (Insert). A pasted
// key keeps its mark.
int TranslateCallerKey(int key) {
  int pasted = key & kPastedKey;
  key &= ~kPastedKey;
  if (key >= kExtendedKey) {
    return IsNavigationScan(key - kExtendedKey) ? key + pasted : -1;
  }
  switch (key) {
    case 0x03: return kExtendedKey + kKeyPgDn + pasted;   // Ctrl-C
    case 0x04: return kExtendedKey + kKeyRight + pasted;  // Ctrl-D
    case 0x05: return kExtendedKey + kKeyUp + pasted;     // Ctrl-E
    case 0x12: return kExtendedKey + kKeyPgUp + pasted;   // Ctrl-R
    case 0x13: return kExtendedKey + kKeyLeft + pasted;   // Ctrl-S
    case 0x18: return kExtendedKey + kKeyDown + pasted;   // Ctrl-X
    default: return key + pasted;
  }
}

// The next key from either side: an ordinary key as its byte, a cursor or
// editing key as kExtendedKey + its scan code, either with kPastedKey added
// when it came in a bracketed paste. Without wait, -1 as soon as nothing
// more is ready.
int GetKeyCode(bool wait = true) {
  ThisVisit().clock.idle_start = SecondOfDay();
  for (;;) {
    bool from_watcher = false;
    int local = NextLocalKey(&from_watcher);
    if (local >= 0) {
      ThisVisit().console.last_key_local = true;
      int code = local & ~kPastedKey;
      if (code < kConsoleExtendedKey) return local;
      int scan = code - kConsoleExtendedKey;
      if (IsNavigationScan(scan)) return local;
      RunSysopCommand(scan, from_watcher);
      // The sysop's key is a key from the local side: the idle minutes
      // count from its end, so a caller is not timed out for the minutes
      // the sysop spent in a shell.
      ThisVisit().clock.idle_start = SecondOfDay();
      continue;
    }
    if (CallerKeyReady()) {
      int key = TranslateCallerKey(KeyDecoderRead(ThisVisit().line.keys));
      if (key < 0) continue;
      ThisVisit().console.last_key_local = false;
      return key;
    }
    if (!wait) return -1;
    WaitForKeyStep();
  }
}

constexpr char kMorePrompt[] = "|12-More- |14(|15Y|14)es, (|15N|14)o, (|15C|14)ontinuous? |15";
constexpr char kPressAnyKey[] = "|08[|15P|13r|05ess |15A|13n|05y |15K|13e|05y|08]";

// Where a prompt began, for its erase.
struct PromptStart {
  int column;
  int row;
};

PromptStart PromptHere() { return {screen.cursor_column, screen.cursor_row}; }

// Erases a prompt of `width` columns begun at `start` that ends at the
// cursor, and only it, leaving the cursor where it began. On one row: back
// over it, blanks, back again. A prompt that wrapped onto the next row is
// blanked from its start for an ANSI caller (a scroll at the bottom moved
// its start up); without ANSI the erase backs up no further than column 1,
// since a Backspace there moves to the line above on some terminals.
void ErasePrompt(PromptStart start, int width) {
  // Back over `columns` columns, blanks, back again: in one write.
  auto rub_out = [](int columns) {
    std::string bytes(static_cast<size_t>(columns), '\b');
    bytes.append(static_cast<size_t>(columns), ' ');
    bytes.append(static_cast<size_t>(columns), '\b');
    SendRaw(bytes);
  };
  if (screen.cursor_row == start.row && screen.cursor_column - start.column == width) {
    rub_out(width);
    return;
  }
  if (caller.ansi == 1) {
    int top = std::max(1, screen.cursor_row - (start.column - 1 + width) / 80);
    MoveCursor(start.column, top);
    SendRaw(std::string(static_cast<size_t>(width), ' '));
    MoveCursor(start.column, top);
    return;
  }
  int back = std::min(width, screen.cursor_column - 1);
  if (back > 0) rub_out(back);
}

// The key that ends a pause: a typed key as itself, PgDn and Down as a
// space (going on); pasted text and the other cursor keys do nothing.
char PauseKey() {
  for (;;) {
    int key = GetKeyCode();
    if (key < kExtendedKey) return static_cast<char>(key);
    if (key == kExtendedKey + kKeyPgDn || key == kExtendedKey + kKeyDown) return ' ';
  }
}

}  // namespace

bool KeyWaiting() {
  // The sysop's keys are read here too, not only while GetKey waits, so a
  // listing that checks for a key between lines sees them.
  // A look at the keys paints nothing: a listing that checks between
  // lines is painted when it next waits, not once per line.
  Wait(MonotonicMs());
  if (ConsoleKeyWaiting() || NodeKeyWaiting()) return true;
  return CallerKeyReady();
}

char GetKey() {
  for (;;) {
    int key = GetKeyCode();
    if (key < kExtendedKey) return static_cast<char>(key);
  }
}

char WaitingKey() {
  while (KeyWaiting()) {
    int key = GetKeyCode(false);
    if (key < 0) return 0;
    if (key < kExtendedKey) return static_cast<char>(key);
  }
  return 0;
}

char GetTextKey() {
  for (;;) {
    int key = GetKeyCode() & ~kPastedKey;
    if (key < kExtendedKey) return static_cast<char>(key);
    int scan = key - kExtendedKey;
    if (scan == kKeyLeft || scan == kKeyDel) return '\b';
  }
}

char HotKey(std::string_view allowed, bool echo) {
  for (;;) {
    char key = ToUpper(GetKey());
    if (allowed.find(key) == std::string_view::npos) continue;
    if (echo) SendLineRaw(std::string(1, key));
    return key;
  }
}

std::string LineInput(int mode, int max_length, std::string_view allowed,
                      std::string_view preset) {
  if (max_length < 0) max_length = 0;
  std::string text(preset.substr(0, static_cast<size_t>(max_length)));
  if (!text.empty()) SendRaw(text);
  for (;;) {
    char key = GetTextKey();
    if (key == '\b') {
      if (!text.empty()) {
        text.pop_back();
        Backspace(1);
      }
    } else if (key == '\r') {
      break;
    } else if (static_cast<int>(text.size()) < max_length &&
               allowed.find(key) != std::string_view::npos) {
      if (mode == 1 || (mode == 3 && (text.empty() || text.back() == ' '))) {
        key = ToUpper(key);
      } else if (mode == 2 || mode == 3) {
        key = ToLower(key);
      }
      text.push_back(key);
      SendRaw(std::string(1, key));
    }
  }
  SendLineRaw("");
  return text;
}

int MorePrompt() {
  int foreground = CurrentForeground();
  int background = CurrentBackground();
  PromptStart start = PromptHere();
  WritePiped(kMorePrompt);
  char key = 0;
  while (std::string_view("\r YNC").find(key) == std::string_view::npos) {
    key = ToUpper(PauseKey());
  }
  int answer = key == 'N' ? 2 : key == 'C' ? 3 : 1;
  ErasePrompt(start, static_cast<int>(StripCodes(kMorePrompt).size()));
  SetColour(foreground, background);
  return answer;
}

bool YesNo(char default_answer) {
  SendRaw(std::string(1, default_answer));
  char key = HotKey("YN\r", false);
  bool yes = key == 'Y' || (key == '\r' && default_answer == 'Y');
  WritePipedLine(yes ? "\b|13Yes" : "\b|13No");
  return yes;
}

void PressAnyKey() {
  PromptStart start = PromptHere();
  WritePiped(kPressAnyKey);
  PauseKey();
  ErasePrompt(start, static_cast<int>(StripCodes(kPressAnyKey).size()));
}

void DropTypedAhead() {
  if (!caller.local_mode && ThisVisit().line.port) {
    // Through the decoder, so a sequence under way ends as it would.
    while (ThisVisit().line.port->TypedAheadReady()) {
      char byte = static_cast<char>(ThisVisit().line.port->ReadChar());
      KeyDecoderFeed(ThisVisit().line.keys, std::string_view(&byte, 1));
    }
    ThisVisit().line.keys.head = 0;
    ThisVisit().line.keys.size = 0;
  }
  // The local side's typed keys too (the caller's in a local game); the
  // sysop's commands among them still run.
  int keyboard = ThisVisit().console.keyboard_gone ? -1 : ConsoleKeyboardFd();
  struct pollfd ready = {keyboard, POLLIN, 0};
  char buffer[256];
  ssize_t n = 0;
  while (keyboard >= 0 && poll(&ready, 1, 0) > 0 &&
         (n = read(keyboard, buffer, sizeof buffer)) > 0) {
    ConsoleKeyboardFeed(std::string_view(buffer, static_cast<size_t>(n)));
  }
  while (ConsoleKeyWaiting()) {
    int scan = (ConsoleReadKey() & ~kPastedKey) - kConsoleExtendedKey;
    if (scan >= 0 && !IsNavigationScan(scan)) RunSysopCommand(scan, false);
  }
}

std::string FieldInput(int max_length, std::string_view allowed, int width) {
  if (width < 1) width = 1;
  std::string text;
  int shown = 0;  // characters on the screen, the cursor after them
  // The field shows the end of the text, as much as fits.
  auto redraw = [&] {
    int now = std::min(static_cast<int>(text.size()), width);
    std::string bytes(static_cast<size_t>(shown), '\b');
    bytes += text.substr(text.size() - static_cast<size_t>(now));
    if (shown > now) {
      bytes.append(static_cast<size_t>(shown - now), ' ');
      bytes.append(static_cast<size_t>(shown - now), '\b');
    }
    SendRaw(bytes);
    shown = now;
  };
  for (;;) {
    char key = GetTextKey();
    if (key == '\b') {
      if (text.empty()) continue;
      text.pop_back();
      if (static_cast<int>(text.size()) >= width) {
        redraw();
      } else {
        Backspace(1);
        shown = static_cast<int>(text.size());
      }
    } else if (key == '\r') {
      break;
    } else if (static_cast<int>(text.size()) < max_length &&
               allowed.find(key) != std::string_view::npos) {
      text.push_back(key);
      if (static_cast<int>(text.size()) <= width) {
        SendRaw(std::string(1, key));
        shown = static_cast<int>(text.size());
      } else {
        redraw();
      }
    }
  }
  SendLineRaw("");
  return text;
}

std::string TextCharacters() {
  std::string s = PrintableAscii();
  // The accented letters of code page 437 (Ç to Ñ) and its sharp s.
  for (int c = 0x80; c <= 0xA5; ++c) s.push_back(static_cast<char>(c));
  s.push_back('\xE1');
  return s;
}

std::string PrintableAscii() {
  std::string s;
  for (int c = 0x20; c <= 0x7E; ++c) s.push_back(static_cast<char>(c));
  return s;
}

namespace door_internal {

bool CallerGone() {
  return HangupSignal() || ThisVisit().console.keyboard_gone ||
         (!caller.local_mode && ThisVisit().line.port && !ThisVisit().line.port->Carrier());
}

int NextLocalKey(bool* from_watcher) {
  if (from_watcher) *from_watcher = false;
  if (ConsoleKeyWaiting()) return ConsoleReadKey();
  if (!NodeKeyWaiting()) return -1;
  if (from_watcher) *from_watcher = true;
  return NodeReadKey();
}


void TakeCallerBytes() {
  if (caller.local_mode || !ThisVisit().line.port) return;
  // Byte by byte, and no further than the next key: what the game does not
  // ask for yet stays on the line.
  while (!KeyDecoderKeyWaiting(ThisVisit().line.keys) && ThisVisit().line.port->CharReady()) {
    FeedCallerByte(static_cast<char>(ThisVisit().line.port->ReadChar()));
  }
}

void ResetCallerKeys() {
  KeyDecoderReset(ThisVisit().line.keys, KeySide::kCaller, ThisVisit().line.utf8);
}

void LocalMessage(std::string_view text) {
  ConsoleWriteLocal(text);
  if (!ThisVisit().console.painted) {
    fwrite(text.data(), 1, text.size(), stderr);
    fflush(stderr);
  }
}

}  // namespace door_internal
