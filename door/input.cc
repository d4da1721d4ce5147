// Keys from both sides merged into one stream, and the prompts built on it.
// While GetKey waits it supervises the visit (carrier, inactivity, the
// caller's minutes, the status line) and runs the sysop's Alt keys.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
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

bool last_key_local = false;
bool status_help = false;

namespace door_internal {
int idle_start = 0;
int last_status_minute = -1;
bool five_minute_warning_given = false;
bool in_chat = false;
}  // namespace door_internal

namespace {

// A lone ESC from either side waits this long for the rest of a sequence.
constexpr int kEscapeWaitMs = 50;
// Once a sequence is under way (after ESC "[" or ESC "O", inside a UTF-8
// character) the rest is waited for this long.
constexpr int kSequenceWaitMs = 1000;

constexpr int kSecondsPerDay = 86400;

// When the sysop's keyboard last got a byte that left a sequence unfinished
// (monotonic milliseconds): its short wait counts from there, however short
// the waits that follow are.
int64_t keyboard_pending_since = 0;

bool IsNavigationScan(int scan) {
  switch (scan) {
    case kKeyHome: case kKeyUp: case kKeyPgUp: case kKeyLeft: case kKeyRight:
    case kKeyEnd: case kKeyDown: case kKeyPgDn: case kKeyDel:
      return true;
    default:
      return false;
  }
}

void RedrawStatus() { hooks.draw_status_line(status_help); }

// The sysop's commands. Only Alt-Z is taken from the door's own terminal in
// a visit started from a drop file: that terminal may belong to someone
// other than the sysop. A watcher on the node's socket is the sysop (the
// door's own user or root) and has every command but the shell, which
// would run on the door's terminal, not the watcher's.
void RunSysopCommand(int scan, bool from_watcher) {
  if (scan == 0x2C) {
    status_help = !status_help;
    RedrawStatus();
    return;
  }
  if (!sysop_keys && !from_watcher) return;
  switch (scan) {
    case 0x24:
      if (!from_watcher) hooks.shell_to_dos();
      break;
    case 0x25:
      LogSysopAction("kick", from_watcher);
      hooks.kick_caller();
      break;
    case 0x2E:
      if (!in_chat) {
        in_chat = true;
        LogSysopAction("chat start", from_watcher);
        hooks.sysop_chat();
        LogSysopAction("chat end", from_watcher);
        in_chat = false;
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

// When the caller's decoder last got a byte that left a sequence
// unfinished (monotonic milliseconds).
int64_t caller_pending_since = 0;

// Milliseconds left of the wait for the rest of the caller's sequence.
int64_t CallerWaitLeftMs() {
  int wait = KeyDecoderInSequence(caller_keys) ? kSequenceWaitMs : kEscapeWaitMs;
  return caller_pending_since + wait - MonotonicMs();
}

// True when a decoded key from the caller is waiting. With wait set, a
// sequence under way is waited for (its short while) before answering.
bool CallerKeyReady(bool wait) {
  if (caller.local_mode || !line_port) return false;
  for (;;) {
    TakeCallerBytes();
    if (KeyDecoderKeyWaiting(caller_keys)) return true;
    if (!KeyDecoderPending(caller_keys)) return false;
    int64_t left = CallerWaitLeftMs();
    if (left > 0 && !wait) return false;
    if (left > 0) FlushOutput();
    if (left <= 0 || !line_port->WaitForChar(static_cast<int>(left))) {
      // Nothing more came in time (or the line is gone).
      KeyDecoderTimeout(caller_keys);
    }
  }
}

// A decoded caller key as the local keyboard's codes: the WordStar control
// keys (Ctrl-E up, Ctrl-X down, ...) as their scan codes, the cursor and
// editing keys as theirs; -1 for a key that has none (Insert).
int TranslateCallerKey(int key) {
  if (key >= kExtendedKey) {
    return IsNavigationScan(key - kExtendedKey) ? key : -1;
  }
  switch (key) {
    case 0x03: return kExtendedKey + kKeyPgDn;   // Ctrl-C
    case 0x04: return kExtendedKey + kKeyRight;  // Ctrl-D
    case 0x05: return kExtendedKey + kKeyUp;     // Ctrl-E
    case 0x12: return kExtendedKey + kKeyPgUp;   // Ctrl-R
    case 0x13: return kExtendedKey + kKeyLeft;   // Ctrl-S
    case 0x18: return kExtendedKey + kKeyDown;   // Ctrl-X
    default: return key;
  }
}

// Milliseconds to the next whole second of the wall clock.
int MsToNextSecond() {
  int ms = 1000 - NowLocal().millisecond;
  return ms < 1 ? 1 : ms;
}

// One supervision step while nothing is waiting: the first that applies,
// else the wait for input until the next second.
void SupervisionStep() {
  // The ending hooks do not return; one put in their place that does is
  // not called again before the next wait, so the door never spins.
  if (CallerGone()) {
    hooks.on_carrier_lost();
    WaitForInput(MsToNextSecond());
    return;
  }
  // Seconds idle, counted across midnight.
  int idle = SecondOfDay() - idle_start;
  if (idle < 0) {
    idle += kSecondsPerDay;
    // Not most of a day of waiting but a clock set back (a daylight-saving
    // change, a time correction): the count starts again instead of the
    // caller being timed out at once.
    if (idle > kSecondsPerDay / 2) {
      idle_start = SecondOfDay();
      idle = 0;
    }
  }
  if (idle >= 180) {
    hooks.on_inactivity();
    idle_start = SecondOfDay();
    return;
  }
  // Redrawn whenever the minute has moved on, so a minute that passed while
  // the door was busy (a shell, a long screen) does not stop the clock.
  int minute = MinuteOfDay();
  if (minute != last_status_minute) {
    RedrawStatus();
    last_status_minute = minute;
    return;
  }
  if (MinutesLeft() == 5 && !five_minute_warning_given) {
    hooks.on_five_minutes();
    five_minute_warning_given = true;
    return;
  }
  if (MinutesLeft() <= 0) hooks.on_time_up();
  WaitForInput(MsToNextSecond());
}

// The next key from either side: an ordinary key as its byte, a cursor or
// editing key as kExtendedKey + its scan code.
int GetKeyCode() {
  idle_start = SecondOfDay();
  for (;;) {
    bool from_watcher = false;
    int local = NextLocalKey(&from_watcher);
    if (local >= 0) {
      last_key_local = true;
      if (local < kConsoleExtendedKey) return local;
      int scan = local - kConsoleExtendedKey;
      if (IsNavigationScan(scan)) return local;
      RunSysopCommand(scan, from_watcher);
      // The sysop's key is a key from the local side: the idle minutes
      // count from its end, so a caller is not timed out for the minutes
      // the sysop spent in a shell.
      idle_start = SecondOfDay();
      continue;
    }
    if (CallerKeyReady(true)) {
      int key = TranslateCallerKey(KeyDecoderRead(caller_keys));
      if (key < 0) continue;
      last_key_local = false;
      return key;
    }
    SupervisionStep();
  }
}

}  // namespace

bool KeyWaiting() {
  // The sysop's keys are read here too, not only while GetKey waits, so a
  // listing that checks for a key between lines sees them.
  // A look at the keys paints nothing: a listing that checks between
  // lines is painted when it next waits, not once per line.
  if (!keyboard_gone && ConsoleKeyboardFd() >= 0) {
    PollInput(0);
  } else {
    NodeService(0);
  }
  if (ConsoleKeyWaiting() || NodeKeyWaiting()) return true;
  return CallerKeyReady(false);
}

char GetKey() { return static_cast<char>(GetKeyCode() & 0xFF); }

char GetTextKey() {
  for (;;) {
    int key = GetKeyCode();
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
  WritePiped("|12-More- |14(|15Y|14)es, (|15N|14)o, (|15C|14)ontinuous? |15");
  char key = HotKey("\rYNC", false);
  int answer = key == 'N' ? 2 : key == 'C' ? 3 : 1;
  Backspace(screen.cursor_column);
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
  WritePiped("|08[|15P|13r|05ess |15A|13n|05y |15K|13e|05y|08]");
  GetKey();
  SendRaw(std::string(21, '\b'));
}

std::string PrintableAscii() {
  std::string s;
  for (int c = 0x20; c <= 0x7E; ++c) s.push_back(static_cast<char>(c));
  return s;
}

namespace door_internal {

bool CallerGone() {
  return HangupSignal() || keyboard_gone ||
         (!caller.local_mode && line_port && !line_port->Carrier());
}

int NextLocalKey(bool* from_watcher) {
  if (from_watcher) *from_watcher = false;
  if (ConsoleKeyWaiting()) return ConsoleReadKey();
  if (!NodeKeyWaiting()) return -1;
  if (from_watcher) *from_watcher = true;
  return NodeReadKey();
}

KeyDecoder caller_keys;

void TakeCallerBytes() {
  if (caller.local_mode || !line_port) return;
  bool took = false;
  // Byte by byte, and no further than the next key: what the game does not
  // ask for yet stays on the line.
  while (!KeyDecoderKeyWaiting(caller_keys) && line_port->CharReady()) {
    char byte = static_cast<char>(line_port->ReadChar());
    KeyDecoderFeed(caller_keys, std::string_view(&byte, 1));
    took = true;
  }
  if (took && KeyDecoderPending(caller_keys)) caller_pending_since = MonotonicMs();
}

void ResetCallerKeys() {
  KeyDecoderReset(caller_keys, KeySide::kCaller, caller_utf8);
}

void WaitForInput(int timeout_ms) {
  FlushOutput();
  PollInput(timeout_ms);
}

void PollInput(int timeout_ms) {
  struct pollfd fds[kMaxPolled];
  int count = 0;
  bool port_polled = !caller.local_mode && line_port;
  if (port_polled) {
    if (line_port->PollFd() < 0) {
      NodeService(0);
      line_port->Idle(timeout_ms);
      return;
    }
    fds[count++] = {line_port->PollFd(), POLLIN, 0};
  }
  int keyboard = keyboard_gone ? -1 : ConsoleKeyboardFd();
  int keyboard_index = -1;
  if (keyboard >= 0) {
    keyboard_index = count;
    fds[count++] = {keyboard, POLLIN, 0};
  }
  bool pending = keyboard >= 0 && ConsoleKeyboardPending();
  if (pending) {
    int64_t left = keyboard_pending_since + kEscapeWaitMs - MonotonicMs();
    if (left <= 0) {
      ConsoleKeyboardTimeout();
      return;
    }
    if (timeout_ms > left) timeout_ms = static_cast<int>(left);
  }
  int node_first = count;
  count += NodeAddPollFds(fds + count, kMaxPolled - count);
  int ready = poll(fds, static_cast<nfds_t>(count), timeout_ms);
  if (ready > 0) NodeHandlePoll(fds + node_first, count - node_first);
  if (ready == 0 && pending &&
      MonotonicMs() - keyboard_pending_since >= kEscapeWaitMs) {
    ConsoleKeyboardTimeout();
    return;
  }
  if (ready <= 0 || keyboard_index < 0) return;
  if (fds[keyboard_index].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
    char buffer[256];
    ssize_t n = read(keyboard, buffer, sizeof buffer);
    if (n > 0) {
      ConsoleKeyboardFeed(std::string_view(buffer, static_cast<size_t>(n)));
      if (ConsoleKeyboardPending()) keyboard_pending_since = MonotonicMs();
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      keyboard_gone = true;  // the sysop's terminal closed
    }
  }
}

void LocalMessage(std::string_view text) {
  ConsoleWriteLocal(text);
  if (!screen_painted) {
    fwrite(text.data(), 1, text.size(), stderr);
    fflush(stderr);
  }
}

}  // namespace door_internal
