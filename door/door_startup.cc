// Start-up and shutdown of the door layer, and the small routines the
// whole program uses.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "door/door.h"
#include "door/door_internal.h"
#include "door/drop_files.h"
#include "door/local_console.h"
#include "door/node_socket.h"
#include "door/sysop_log.h"
#include "platform/files.h"
#include "platform/serial_port.h"
#include "platform/signals.h"
#include "platform/terminal.h"

CallerInfo caller;
DoorHooks hooks;

namespace door_internal {
VisitState& ThisVisit() {
  static VisitState visit;
  return visit;
}
}  // namespace door_internal

using namespace door_internal;

namespace {

void (*console_fatal_report)(const std::string& line) = nullptr;

// A fatal I/O error goes into the sysop log too, and ends the visit there.
void LogFatalReport(const std::string& line) {
  LogEvent(line);
  LogVisitEnd("fatal I/O error");
  if (console_fatal_report) console_fatal_report(line);
}

// A drop file's problem in the sysop log: the file and the problem, never
// what the file holds.
void LogDropFileProblem(const std::string& argument, const std::string& problem) {
  LogEvent("drop file problem: " + LogSafeText(argument) + ": " + problem);
}

// A start that failed on the drop file, for the sysop log.
void LogStartProblem(uint8_t result, const std::string& argument) {
  const char* problem = nullptr;
  switch (result) {
    case 1: problem = "not found"; break;
    case 2: problem = "unreadable or names no caller"; break;
    case 3: problem = "unknown drop file type"; break;
    case 4: problem = "the caller's line cannot be used"; break;
    default: return;
  }
  LogDropFileProblem(argument, problem);
}

// Runs at program exit: a module that ends the program without
// DoorShutdown (a refusal, say) still leaves the terminal as it found it.
void DoorExitHandler() {
  LogVisitEnd("ended");
  if (ThisVisit().started && !ThisVisit().line.from_test) DoorShutdown();
}

// The sysop's terminal becomes the local screen and keyboard.
void AttachSysopTerminal() {
  EnterRawMode(0);
  ConsoleAttachTerminal(1);
  ConsoleAttachKeyboard(0);
  ThisVisit().console.painted = true;
}

// Local mode by hand: asks for the caller's name on the local console.
// False when the terminal went away before a name was given.
bool AskLocalName() {
  LocalMessage("LOCAL MODE\r\n\r\n");
  std::string name;
  for (;;) {
    if (name.empty()) LocalMessage("Enter your name: ");
    bool entered = false;
    while (!entered) {
      int key = NextLocalKey();
      if (key < 0) {
        if (ThisVisit().console.keyboard_gone || HangupSignal()) return false;
        WaitForInput(1000);
        continue;
      }
      if (key == '\r') {
        entered = true;
      } else if (key == '\b') {
        if (!name.empty()) {
          name.pop_back();
          LocalMessage("\b \b");
        }
      } else if (key >= 0x20 && key < 0x100 && key != 0x7F && name.size() < 30) {
        name.push_back(static_cast<char>(key));
        LocalMessage(std::string(1, static_cast<char>(key)));
      }
    }
    LocalMessage("\r\n");
    // An empty name would key the caller to a blank record: ask again.
    if (!name.empty()) break;
  }
  caller.user_name = name;
  return true;
}

}  // namespace

void InstallDoorHooks() {
  hooks.on_carrier_lost = OnCarrierLost;
  hooks.on_inactivity = OnInactivity;
  hooks.draw_status_line = DrawStatusLine;
  hooks.sysop_chat = SysopChat;
  hooks.on_five_minutes = OnFiveMinutes;
  hooks.on_time_up = OnTimeUp;
  hooks.kick_caller = KickCaller;
  hooks.more_prompt = MorePrompt;
  hooks.shell_to_dos = ShellToDos;
  InstallSignalHandlers();
  // A fatal I/O error restores the terminal before its report.
  fatal_cleanup_hook = DoorShutdown;
  if (fatal_report_hook != LogFatalReport) {
    console_fatal_report = fatal_report_hook;
    fatal_report_hook = LogFatalReport;
  }
  static bool exit_handler_installed = false;
  if (!exit_handler_installed) {
    std::atexit(DoorExitHandler);
    exit_handler_installed = true;
  }
}

// The start itself: the drop file (or the local name), the line, the clock.
static uint8_t StartDoor(const std::string& argument, CallerCharset charset);

uint8_t DoorStartup(const std::string& argument, CallerCharset charset) {
  uint8_t result = StartDoor(argument, charset);
  if (result != 0) LogStartProblem(result, argument);
  return result;
}

static uint8_t StartDoor(const std::string& argument, CallerCharset charset) {
  std::string upper = UpperCase(argument);
  ThisVisit().shut_down = false;
  ThisVisit().started = true;
  if (upper == "LOCAL") {
    AttachSysopTerminal();
    ThisVisit().console.sysop_keys = true;
    if (!AskLocalName()) return 255;
    caller.user_alias = caller.user_name;
    caller.minutes_left = 999;
    caller.ansi = 1;
    caller.baud_rate = 38400;
    caller.local_mode = true;
  } else {
    uint8_t result = ReadDropFile(argument, caller);
    if (result != 0) return result;
    // Until the visit's node is settled, the log goes by the drop file's.
    if (caller.node > 0) SetLogNode(caller.node);
    // Short DOOR.SYS variants have no alias line: the caller is known by
    // the real name then. A file that names nobody is no caller at all.
    if (caller.user_alias.empty() && !caller.user_name.empty())
      LogDropFileProblem(argument, "no alias, the caller's real name is used");
    if (caller.user_alias.empty()) caller.user_alias = caller.user_name;
    if (caller.user_alias.empty()) return 2;
    if (caller.minutes_left == 0) LogDropFileProblem(argument, "no minutes left");
    if (caller.door32_socket >= 0) {
      ThisVisit().line.port = new StreamPort(caller.door32_socket, caller.door32_socket,
                                 true);
    } else if (!caller.local_mode) {
      ThisVisit().line.port = new StreamPort(0, 1, false);
    }
    if (ThisVisit().line.port && !ThisVisit().line.port->Open()) {
      delete ThisVisit().line.port;
      ThisVisit().line.port = nullptr;
      return 4;
    }
    if (caller.local_mode) {
      AttachSysopTerminal();
    } else if (caller.door32_socket < 0) {
      EnterRawMode(0);  // a pseudo-terminal or serial device carries the caller
    }
  }
  FindCallerCharset(charset);
  // An ANSI caller's terminal marks what is pasted, so a paste goes into
  // text fields only and runs no menu command.
  // The game's colours are set before its first clear, which a terminal
  // fills with the colours in force: a light terminal's own would stay
  // under every screen.
  if (caller.ansi == 1) SendToCaller("\x1b[?2004h\x1b[0;37m\x1b[40m");
  SetTimeLimit(caller.minutes_left);
  ThisVisit().clock.last_status_minute = -1;  // the first idle pass redraws the status line
  ConsoleSetWindow(1, 24);
  hooks.draw_status_line(ThisVisit().console.status_help);
  return 0;
}

void DoorShutdown() {
  if (ThisVisit().shut_down) return;
  ThisVisit().shut_down = true;
  if (ThisVisit().line.port) {
    // The caller's terminal gets its own colours back after the last text,
    // and pastes as plain typing again.
    if (caller.ansi == 1) SendToCaller("\x1b[?2004l\x1b[0m");
    ThisVisit().line.port->Close();
    if (!ThisVisit().line.from_test) delete ThisVisit().line.port;
    ThisVisit().line.port = nullptr;
  }
  screen.attribute = 0x07;
  ConsoleSetWindow(1, 25);
  ConsoleGotoXY(1, 25);
  ConsoleWriteLocal("\r\n");
  if (ThisVisit().console.painted) {
    ConsolePaint();
    ConsoleDetachTerminal();
    ThisVisit().console.painted = false;
  }
  NodeClose();
  RestoreTerminalMode();
}

void DoorExit(int code) {
  LogVisitEnd("ended");
  throw VisitEnded{code};
}

bool FileExists(const std::string& name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string UpperCase(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = ToUpper(c);
  return s;
}

char ToLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char ToUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

int32_t StrToInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return 0;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    value = value * 10 + (text[i] - '0');
    if (value > 2147483648LL) return 0;  // out of range: not a number
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return 0;
  return static_cast<int32_t>(value);
}

std::string IntToStr(int64_t n) { return std::to_string(n); }
