// The visit clock, the procedures behind the supervision hooks, the status
// line, the sysop's chat and shell, and the millisecond delay.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "door/door.h"
#include "door/game_settings.h"
#include "door/door_internal.h"
#include "door/local_console.h"
#include "door/node_socket.h"
#include "door/sysop_log.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "platform/signals.h"
#include "platform/terminal.h"

using namespace door_internal;

namespace {

ScreenSave shell_screen;

// Runs the sysop's command interpreter and waits for it.
void RunShell() {
  const char* shell = std::getenv("SHELL");
  if (shell == nullptr || *shell == '\0') shell = "/bin/sh";
  // The terminal is in its normal mode now: a Ctrl-C or Ctrl-\ typed to a
  // program in the shell reaches the door's process group too, and must
  // not end the visit or kill the door (as system() does it).
  struct sigaction ignore = {}, old_interrupt = {}, old_quit = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &old_interrupt);
  sigaction(SIGQUIT, &ignore, &old_quit);
  pid_t child = fork();
  if (child == 0) {
    // Ignored signals would stay ignored in it.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    execl(shell, shell, static_cast<char*>(nullptr));
    _exit(127);
  }
  if (child > 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  sigaction(SIGINT, &old_interrupt, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
}

// How a lost caller ended the visit, for the sysop log.
const char* HangupEnding() {
  switch (HangupSignal()) {
    case SIGHUP: return "hang-up (SIGHUP)";
    case SIGTERM: return "terminated (SIGTERM)";
    case SIGINT: return "interrupted (SIGINT)";
    default: return "hang-up";
  }
}

// The caller's last line, on a line of its own, so that neither a pause
// left on the screen nor the BBS's next text runs into it.
void TellCallerTheVisitEnded() {
  if (caller.local_mode || !ThisVisit().line.port) return;
  if (screen.cursor_column != 1) SendRaw("\r\n");
  WritePipedLine("|12The sysop has ended your visit.");
  FlushOutput();
}

}  // namespace

int MinuteOfDay() {
  LocalTime now = NowLocal();
  return now.hour * 60 + now.minute;
}

int32_t SecondOfDay() {
  LocalTime now = NowLocal();
  return now.hour * 3600 + now.minute * 60 + now.second;
}

void SetTimeLimit(int minutes) {
  VisitClock& clock = ThisVisit().clock;
  clock.start_minute = MinuteOfDay();
  clock.end_minute = clock.start_minute + minutes;
}

int MinutesLeft() {
  VisitClock& clock = ThisVisit().clock;
  int now = MinuteOfDay();
  if (now < clock.start_minute) {  // midnight has passed
    clock.start_minute -= 1440;
    clock.end_minute -= 1440;
  }
  return clock.end_minute - now;
}

void TimedDelay(int milliseconds) {
  FlushOutput();
  if (milliseconds <= 0) return;
  if (ThisVisit().clock.test_delays) {
    ThisVisit().clock.test_delay_total_ms += milliseconds;
    return;
  }
  // A caller who is gone ends the visit here, as at a key prompt: a pause
  // in a farewell or a screen must not keep the door running after a
  // failed write or a hang-up. The line is watched while the time passes,
  // so a hang-up is seen when it happens (keys typed meanwhile are kept);
  // watchers and --who questions are served meanwhile too.
  WaitUntil(MonotonicMs() + PauseMs(milliseconds));
  if (CallerGone()) hooks.on_carrier_lost();
}

void OnCarrierLost() {
  // No pause for the sysop to read this: a hang-up must end the door at
  // once, and a watching monitor gets the last screen as the door ends.
  // A line that still takes bytes (the door was told to end) tells the
  // caller; a dropped one would only fail the write.
  SerialPort* port = ThisVisit().line.port;
  if (port && port->Carrier()) TellCallerTheVisitEnded();
  if (screen.cursor_column != 1) LocalMessage("\r\n");
  screen.attribute = 12;
  LogVisitEnd(HangupEnding());
  LocalMessage("Connection lost.\r\n");
  DoorExit(0);
}

void OnInactivity() {
  WritePipedLine("|CR|12* |14Inactivity timeout.");
  LogVisitEnd("inactivity");
  DoorExit(0);
}

void OnTimeUp() {
  WritePipedLine("|CR|12* |14You have |150 |14minutes remaining.");
  LogVisitEnd("time up");
  DoorExit(0);
}

void KickCaller() {
  TellCallerTheVisitEnded();
  LogVisitEnd("kick");
  DoorExit(0);
}

void OnFiveMinutes() {
  int minutes = game_settings.time_warning_minutes;
  WritePipedLine("|CR|12* |14You have |15" + std::to_string(minutes) + " |14minute" +
                 (minutes == 1 ? "" : "s") + " remaining.");
}

void PutStatusText(int column, int row, std::string_view text,
                   uint8_t attribute) {
  ConsolePutText(column, row, text, attribute);
}

void DrawStatusLine(bool help) {
  if (help) {
    PutStatusText(1, 25,
                  " Alt-C  Chat     Alt-K  Kick     Alt +/- Time     Alt-J  "
                  "Shell       Alt-Z Help ",
                  0x70);
    return;
  }
  PutStatusText(1, 25,
                " User                                Baud             Time  "
                "         Alt-Z Help ",
                0x70);
  PutStatusText(7, 25, "[                         ]", 0x71);
  PutStatusText(43, 25, "[      ]", 0x71);
  PutStatusText(60, 25, "[    ]", 0x71);
  // Each value stays inside its brackets: a long handle or rate is cut at
  // its box rather than run over the next field.
  auto field = [](int column, size_t width, const std::string& value) {
    PutStatusText(column, 25, value.substr(0, width), 0x78);
  };
  field(8, 25, caller.user_alias);
  field(44, 6, caller.local_mode ? "LOCAL" : IntToStr(caller.baud_rate));
  field(61, 4, IntToStr(MinutesLeft()));
}

void SysopChat() {
  // The chat has a screen of its own, so it never writes over the game's
  // boxes; afterwards the caller gets the game's screen back from the
  // model, the prompt and what was typed at it included.
  static ScreenSave before;
  before.Save();
  const ScreenModel caller_before = ThisVisit().line.shown;
  uint8_t lines = ThisVisit().line_count;
  bool ansi = caller.ansi == 1;
  if (ansi) ClearScreen();
  WritePipedLine("|CR|14Chat mode engaged...|CR");
  SetColour(9, 0);
  std::string buffer;
  bool last_local = true;
  for (;;) {
    char k = GetTextKey();
    if (ThisVisit().console.last_key_local != last_local) {
      last_local = ThisVisit().console.last_key_local;
      SetColour(last_local ? 9 : 11, 0);
    }
    if (k == '\b') {
      if (!buffer.empty()) {
        buffer.pop_back();
        Backspace(1);
      }
    } else if (k == '\r') {
      SendLineRaw("");
      buffer.clear();
    } else if (k == 0x1B) {
      break;
    } else {
      buffer.push_back(k);
      SendRaw(std::string(1, k));
      if (buffer.size() > 78) {
        size_t blank = buffer.rfind(' ');
        if (blank == std::string::npos) {
          buffer.clear();
          SendLineRaw("");
        } else {
          std::string word = buffer.substr(blank + 1);
          Backspace(static_cast<int>(word.size()));
          SendLineRaw("");
          SendRaw(word);
          buffer = word;
        }
      }
    }
  }
  WritePipedLine("|14|CRChat mode complete...");
  if (ansi) {
    before.Restore();
    hooks.draw_status_line(ThisVisit().console.status_help);
    // From the model of the caller's own screen: its rows may be more than
    // the sysop's 24 (a 25-row exchange screen).
    SendToCaller(CallerRedrawBytes(caller_before, caller_before.window_bottom));
    ThisVisit().line.shown = caller_before;
  } else {
    // A plain terminal cannot be drawn again: the prompt's line is written
    // again below the chat, as far as the cursor stood.
    std::string row;
    for (int column = 1; column < before.column; ++column) {
      auto ch = static_cast<char>(before.cells[((before.row - 1) * 80 + column - 1) * 2]);
      row += static_cast<unsigned char>(ch) < 0x20 ? ' ' : ch;
    }
    SendRaw(row);
  }
  ThisVisit().line_count = lines;
}

void ShellToDos() {
  WritePipedLine("|CR|12* |14Sysop has shelled to the OS...");
  shell_screen.Save();
  screen.attribute = 0x07;
  ConsoleSetWindow(1, 25);
  ConsoleClearWindow();
  LocalMessage("Type \"exit\" to return to door...\r\n");
  FlushOutput();
  bool painted = ThisVisit().console.painted;
  if (painted) ConsoleDetachTerminal();
  RestoreTerminalMode();
  RunShell();
  ReenterRawMode();
  if (painted) ConsoleAttachTerminal(1);
  ConsoleSetWindow(1, 24);
  shell_screen.Restore();
  hooks.draw_status_line(ThisVisit().console.status_help);
  WritePipedLine("|12* |14Sysop has returned from shell...");
}
