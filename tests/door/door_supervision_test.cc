// The visit clock and what GetKey does while it waits, with the clock moved
// by the test: inactivity, the status line's minute, the warning and the end
// of the time, carrier loss; the status line, the chat and the delay.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "door/door.h"
#include "door/game_settings.h"
#include "door/local_console.h"
#include "door/test_port.h"
#include "platform/clock.h"
#include "platform/signals.h"

namespace {

LocalTime fake_now;
int idle_step_seconds = 1;
int inactivity_calls = 0;
int status_draws = 0;
int warnings = 0;
int time_ups = 0;

LocalTime FakeClock() { return fake_now; }

void SetClock(int hour, int minute, int second) {
  fake_now = LocalTime{2026, 12, 22, hour, minute, second, 0};
}

void Advance(int seconds) {
  int total = (fake_now.hour * 60 + fake_now.minute) * 60 + fake_now.second + seconds;
  total = (total % 86400 + 86400) % 86400;
  fake_now.hour = total / 3600;
  fake_now.minute = total / 60 % 60;
  fake_now.second = total % 60;
}

// Each wait moves the clock on; the given key ends the wait after `limit`
// waits.
int waits_before_key = 0;
void MoveClockWhileIdle(MemoryPort& port) {
  Advance(idle_step_seconds);
  if (--waits_before_key == 0) port.input += "k";
}

class SupervisionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_hook = FakeClock;
    SetClock(10, 0, 0);
    InstallPortForTest(&port_);
    port_.on_idle = MoveClockWhileIdle;
    inactivity_calls = status_draws = warnings = time_ups = 0;
    idle_step_seconds = 1;
  }
  void TearDown() override {
    game_settings = GameSettings();
    UninstallPortForTest();
    clock_hook = nullptr;
  }
  // Waits for a key that comes after `waits` idle passes.
  char KeyAfter(int waits) {
    waits_before_key = waits;
    return GetKey();
  }
  std::string Sent() {
    FlushOutput();
    return port_.output;
  }
  MemoryPort port_;
};

TEST_F(SupervisionTest, TimeLimitAcrossMidnight) {
  SetClock(23, 55, 0);
  SetTimeLimit(10);
  EXPECT_EQ(MinutesLeft(), 10);
  SetClock(0, 2, 0);
  EXPECT_EQ(MinutesLeft(), 3);
  EXPECT_EQ(MinutesLeft(), 3);
  EXPECT_EQ(MinuteOfDay(), 2);
  SetClock(13, 4, 5);
  EXPECT_EQ(SecondOfDay(), 13 * 3600 + 4 * 60 + 5);
}

void CountInactivity() { ++inactivity_calls; }

TEST_F(SupervisionTest, InactivityAfterThreeIdleMinutesAlsoAcrossMidnight) {
  hooks.on_inactivity = CountInactivity;
  idle_step_seconds = 10;
  for (auto start : {std::pair{10, 0}, std::pair{23, 59}}) {
    SetClock(start.first, start.second, 0);
    SetTimeLimit(60);
    inactivity_calls = 0;
    EXPECT_EQ(KeyAfter(17), 'k');  // 170 seconds
    EXPECT_EQ(inactivity_calls, 0);
    EXPECT_EQ(KeyAfter(19), 'k');  // 190 seconds: once, then counted anew
    EXPECT_EQ(inactivity_calls, 1);
  }
}

TEST_F(SupervisionTest, ClockSetBackIsNoInactivity) {
  hooks.on_inactivity = CountInactivity;
  SetClock(8, 0, 0);
  SetTimeLimit(600);
  for (int step : {-5, -3600}) {  // a time correction, a daylight-saving change
    SCOPED_TRACE(step);
    SetClock(10, 30, 0);
    inactivity_calls = 0;
    idle_step_seconds = step;
    EXPECT_EQ(KeyAfter(2), 'k');
    EXPECT_EQ(inactivity_calls, 0);
    // Three idle minutes after the step still count.
    idle_step_seconds = 10;
    EXPECT_EQ(KeyAfter(19), 'k');
    EXPECT_EQ(inactivity_calls, 1);
  }
}

TEST_F(SupervisionTest, IdleMinutesCountFromTheEndOfASysopShell) {
  hooks.on_inactivity = CountInactivity;
  // The sysop spends five minutes in the shell.
  hooks.shell_to_dos = [] { Advance(300); };
  EnableSysopKeysForTest(true);
  SetTimeLimit(60);
  ConsoleKeyboardFeed("\x1bj");
  EXPECT_EQ(KeyAfter(1), 'k');
  EXPECT_EQ(inactivity_calls, 0);
}

void CountStatus(bool) { ++status_draws; }

TEST_F(SupervisionTest, StatusLineRedrawnOncePerMinuteEvenWhenMinutesAreSkipped) {
  hooks.draw_status_line = CountStatus;
  idle_step_seconds = 15;
  for (int hour : {10, 23}) {
    SetClock(hour, hour == 23 ? 58 : 0, 0);  // the second run passes midnight
    InstallPortForTest(&port_);
    port_.on_idle = MoveClockWhileIdle;
    hooks.draw_status_line = CountStatus;
    status_draws = 0;
    EXPECT_EQ(KeyAfter(9), 'k');  // two minutes and a quarter of waiting
    // The first idle pass, then the turns of the next two minutes.
    EXPECT_EQ(status_draws, 3);
  }
  // The door was busy for five minutes (a shell): redrawn at the next pass.
  Advance(300);
  status_draws = 0;
  EXPECT_EQ(KeyAfter(1), 'k');
  EXPECT_EQ(status_draws, 1);
}

TEST_F(SupervisionTest, FiveMinuteWarningOnce) {
  SetTimeLimit(7);
  idle_step_seconds = 30;
  std::string warning = "\r\n\x1b[1;31m\x1b[40m* \x1b[1;33m\x1b[40mYou have "
                        "\x1b[1;37m\x1b[40m5 \x1b[1;33m\x1b[40mminutes remaining.\r\n";
  EXPECT_EQ(KeyAfter(5), 'k');  // 10:02:30, 5 minutes left
  EXPECT_EQ(KeyAfter(1), 'k');
  std::string sent = Sent();
  EXPECT_NE(sent.find(warning), std::string::npos);
  EXPECT_EQ(sent.find(warning), sent.rfind(warning));
}

void CountTimeUp() { ++time_ups; }

// zelvina.toml moves the inactivity limit and the warning; 0 minutes of
// warning is none.
TEST_F(SupervisionTest, SettingsMoveTheInactivityLimitAndTheWarning) {
  hooks.on_inactivity = CountInactivity;
  idle_step_seconds = 10;
  game_settings.inactivity_minutes = 1;
  SetTimeLimit(60);
  EXPECT_EQ(KeyAfter(5), 'k');  // 50 seconds
  EXPECT_EQ(inactivity_calls, 0);
  EXPECT_EQ(KeyAfter(7), 'k');  // 70 seconds
  EXPECT_EQ(inactivity_calls, 1);

  struct Case {
    int warning_minutes;
    const char* warning;  // "" when none may come
  } cases[] = {
      {1, "You have \x1b[1;37m\x1b[40m1 \x1b[1;33m\x1b[40mminute remaining.\r\n"},
      {12, "You have \x1b[1;37m\x1b[40m12 \x1b[1;33m\x1b[40mminutes remaining.\r\n"},
      {0, ""},
  };
  game_settings.inactivity_minutes = 60;
  idle_step_seconds = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning_minutes);
    InstallPortForTest(&port_);
    hooks.on_time_up = CountTimeUp;  // 0 minutes of warning runs out
    port_.output.clear();
    game_settings.time_warning_minutes = c.warning_minutes;
    SetClock(10, 0, 0);
    SetTimeLimit(c.warning_minutes + 2);
    EXPECT_EQ(KeyAfter(5), 'k');  // 2.5 minutes on: the warning's minute passed
    std::string sent = Sent();
    if (*c.warning) {
      EXPECT_NE(sent.find(c.warning), std::string::npos) << sent;
    } else {
      EXPECT_EQ(sent.find("remaining"), std::string::npos) << sent;
    }
  }
}

TEST_F(SupervisionTest, TimeUpAtZero) {
  hooks.on_time_up = CountTimeUp;
  SetTimeLimit(1);
  idle_step_seconds = 30;
  EXPECT_EQ(KeyAfter(1), 'k');
  EXPECT_EQ(time_ups, 0);
  EXPECT_EQ(KeyAfter(2), 'k');
  EXPECT_GE(time_ups, 1);
}

// An ending noticed in a key wait ends the visit right there: nothing
// after the wait runs, and the exit code is 0.
TEST_F(SupervisionTest, EndingsUnwindFromTheWaitWithExitCodeZero) {
  struct Case {
    const char* name;
    void (*prepare)(MemoryPort&);
    const char* message;  // on standard error (the local console)
  } cases[] = {
      {"carrier", [](MemoryPort& p) { p.carrier = false; }, "Connection lost.\r\n"},
      {"signal", [](MemoryPort&) { SetHangupSignal(SIGTERM); }, "Connection lost.\r\n"},
      {"time", [](MemoryPort&) { SetTimeLimit(0); }, ""},
      {"kick", [](MemoryPort&) { hooks.kick_caller(); }, ""},
      {"inactivity", [](MemoryPort&) { hooks.on_inactivity(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    port_.carrier = true;
    InstallPortForTest(&port_);
    port_.on_idle = c.prepare;
    bool went_on = false;
    testing::internal::CaptureStderr();
    EXPECT_EQ(EndingOf([&] {
                GetKey();
                went_on = true;
              }),
              0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    EXPECT_FALSE(went_on);
  }
  InstallPortForTest(&port_);
  EXPECT_EQ(EndingOf([] {}), -1) << "a part that ran to its end";
}

TEST_F(SupervisionTest, TimeUpAndInactivityMessages) {
  hooks.on_time_up = [] {
    WritePipedLine("|CR|12* |14You have |150 |14minutes remaining.");
    ++time_ups;
  };
  SetTimeLimit(0);
  port_.input = "k";
  EXPECT_EQ(GetKey(), 'k');  // a key waiting is taken before any check
  EXPECT_EQ(time_ups, 0);
  EXPECT_EQ(KeyAfter(1), 'k');
  EXPECT_EQ(Sent(), "\r\n\x1b[1;31m\x1b[40m* \x1b[1;33m\x1b[40mYou have "
                    "\x1b[1;37m\x1b[40m0 \x1b[1;33m\x1b[40mminutes remaining.\r\n");
}

TEST_F(SupervisionTest, StatusLineTexts) {
  caller.user_alias = "Slimequeen";
  caller.baud_rate = 19200;
  SetTimeLimit(42);
  DrawStatusLine(false);
  EXPECT_EQ(ConsoleRowText(25),
            " User [Slimequeen               ]    Baud [19200 ]    Time [42  ]"
            "    Alt-Z Help ");
  EXPECT_EQ(screen.cells[24][0].attr, 0x70);
  EXPECT_EQ(screen.cells[24][6].attr, 0x71);
  EXPECT_EQ(screen.cells[24][7].attr, 0x78);
  EXPECT_EQ(screen.cells[24][43].attr, 0x78);
  EXPECT_EQ(screen.cells[24][60].attr, 0x78);
  caller.local_mode = true;
  DrawStatusLine(false);
  EXPECT_EQ(ConsoleRowText(25).substr(42, 8), "[LOCAL ]");
  DrawStatusLine(true);
  EXPECT_EQ(ConsoleRowText(25),
            " Alt-C  Chat     Alt-K  Kick     Alt +/- Time     Alt-J  Shell"
            "       Alt-Z Help ");
  // Row 25 is outside the window: a full page of output leaves it alone.
  for (int i = 0; i < 30; ++i) SendLineRaw("scroll");
  EXPECT_EQ(ConsoleRowText(25).substr(0, 12), " Alt-C  Chat");
}

TEST_F(SupervisionTest, StatusFieldsStayInsideTheirBoxes) {
  // A value fills its box or is cut at the box's bracket: the labels and
  // brackets after it stay where they are.
  struct Case {
    std::string alias;
    int32_t baud;
    int minutes;
    const char* row;
  } cases[] = {
      {std::string(25, 'A'), 115200, 1440,
       " User [AAAAAAAAAAAAAAAAAAAAAAAAA]    Baud [115200]    Time [1440]    Alt-Z Help "},
      {"A Thirty Character Handle Here", 9600, 5,
       " User [A Thirty Character Handle]    Baud [9600  ]    Time [5   ]    Alt-Z Help "},
      {std::string(255, 'x'), 2147483647, 1,
       " User [xxxxxxxxxxxxxxxxxxxxxxxxx]    Baud [214748]    Time [1   ]    Alt-Z Help "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alias);
    caller.user_alias = c.alias;
    caller.baud_rate = c.baud;
    SetTimeLimit(static_cast<uint16_t>(c.minutes));
    DrawStatusLine(false);
    EXPECT_EQ(ConsoleRowText(25), c.row);
    EXPECT_EQ(screen.cells[24][32].attr, 0x71) << "the User box's closing bracket";
    EXPECT_EQ(screen.cells[24][49].attr, 0x71) << "the Baud box's closing bracket";
  }
}

TEST_F(SupervisionTest, ChatWrapsWordsAndEndsOnEscape) {
  std::string words(70, 'a');
  words += " bbbbbbbbc";  // the 79th character is the last b
  port_.input = words + "\r" + std::string(79, 'z') + "\b\x1b";
  SysopChat();
  std::string sent = Sent();
  // On a screen of its own.
  EXPECT_EQ(sent.find("\x1b[2J\x1b[H\r\n\x1b[1;33m\x1b[40mChat mode engaged...\r\n\r\n"),
            0u);
  // The caller's keys in light cyan.
  EXPECT_NE(sent.find("\x1b[1;36m\x1b[40maaaa"), std::string::npos);
  // The unfinished word moves down.
  std::string erase;
  for (int i = 0; i < 8; ++i) erase += "\b \b";
  EXPECT_NE(sent.find(" bbbbbbbb" + erase + "\r\nbbbbbbbbc\r\n"), std::string::npos)
      << testing::PrintToString(sent);
  // 79 letters without a blank: a new line, an empty buffer that BS
  // leaves alone, then the Esc.
  EXPECT_NE(sent.find(std::string(79, 'z') +
                      "\r\n\x1b[1;33m\x1b[40m\r\nChat mode complete...\r\n"),
            std::string::npos);
}

// The caller's screen of `rows` rows as a terminal draws the bytes sent
// since the start (the door's own interpreter standing in for it).
ScreenModel CallerScreenOf(const std::string& sent, int rows = 24) {
  ScreenModel kept = screen;
  screen = ScreenModel();
  LocalAnsiReset();
  ConsoleSetWindow(1, rows);
  for (char c : sent) LocalAnsiPut(c);
  ScreenModel shown = screen;
  screen = kept;
  return shown;
}

std::string Differences(const ScreenModel& a, const ScreenModel& b, int rows = 24) {
  std::string out;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const ScreenCell& x = a.cells[row - 1][column - 1];
      const ScreenCell& y = b.cells[row - 1][column - 1];
      // A blank's foreground does not show.
      uint8_t mask = x.ch == ' ' ? 0x70 : 0xFF;
      if (x.ch != y.ch || (x.attr & mask) != (y.attr & mask)) {
        out += "row " + std::to_string(row) + " column " + std::to_string(column) + "\n";
      }
    }
  }
  if (a.cursor_column != b.cursor_column || a.cursor_row != b.cursor_row) out += "cursor\n";
  if (a.attribute != b.attribute) out += "colours\n";
  return out;
}

// After a chat the caller's screen is the game's again, cell for cell, with
// the cursor at the prompt in its colours, on all of the caller's rows: 25
// when nothing tells them, one more than the sysop's screen keeps for the
// game. The sysop's screen is the game's again too.
TEST_F(SupervisionTest, ChatGivesTheCallerTheGamesScreenBack) {
  struct Case {
    uint8_t screen_length;  // as the drop file gives it
    int rows;               // the caller's screen
  };
  for (const Case& c : {Case{24, 24}, Case{0, 25}}) {
    SCOPED_TRACE(c.rows);
    caller.screen_length = c.screen_length;
    ClearScreen();
    WritePipedLine("|09\xc9\xcd\xcd\xcd\xcd\xbb");
    WritePipedLine("|09\xba|17|15 ok |16|09\xba");
    WritePipedLine("|09\xc8\xcd\xcd\xcd\xcd\xbc");
    for (int i = 0; i < 26; ++i) WritePipedLine("|02filler line " + std::to_string(i));
    WritePiped("|13Choice: <|15");
    ScreenModel game = screen;
    ScreenModel callers_game = CallerScreenOf(Sent(), c.rows);
    if (c.rows == 24) {
      EXPECT_EQ(Differences(callers_game, game), "");  // the sysop sees what the caller sees
    }
    port_.input = std::string("hello from the caller\r") + std::string(200, 'x') + "\x1b";
    port_.input_pos = 0;
    SysopChat();
    ScreenModel after = CallerScreenOf(Sent(), c.rows);
    EXPECT_EQ(Differences(after, callers_game, c.rows), "");
    EXPECT_EQ(Differences(screen, game), "");
    // And what the caller types next shows in the prompt's colours.
    SendRaw("L");
    EXPECT_EQ(CallerScreenOf(Sent(), c.rows).cells[after.cursor_row - 1][9].attr, 0x0F);
  }
}

TEST_F(SupervisionTest, ChatOnAPlainTerminalWritesThePromptAgain) {
  caller.ansi = 0;
  WritePipedLine("A screen");
  WritePiped("Choice: <");
  port_.input = "hi\x1b";
  SysopChat();
  std::string sent = Sent();
  EXPECT_EQ(sent.find('\x1b'), std::string::npos);
  const std::string tail = "Chat mode complete...\r\nChoice: <";
  EXPECT_EQ(sent.substr(sent.size() - tail.size()), tail);
}

// A kick, or a signal to end while the line still works, tells the caller on
// a line of its own, never after a pause's text; a dropped line is not
// written to. The sysop's "Connection lost." stands on its own line.
TEST_F(SupervisionTest, AnEndingTellsTheCallerOnALineOfItsOwn) {
  const std::string pause = "Key\x1b[1;30m\x1b[40m]";
  const std::string told = pause + "\r\n\x1b[1;31m\x1b[40mThe sysop has ended your visit.\r\n";
  struct Case {
    const char* name;
    void (*end)(MemoryPort&);
    std::string console;
    std::string caller_tail;
  } cases[] = {
      {"kick", [](MemoryPort&) { hooks.kick_caller(); }, "", told},
      {"signal", [](MemoryPort&) { SetHangupSignal(SIGTERM); }, "Connection lost.\r\n", told},
      {"carrier", [](MemoryPort& p) { p.carrier = false; }, "\r\nConnection lost.\r\n", pause},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallPortForTest(&port_);
    port_ = MemoryPort();
    port_.on_idle = c.end;
    WritePiped("|08[|15Press Any Key|08]");
    testing::internal::CaptureStderr();
    EXPECT_EQ(EndingOf([] { GetKey(); }), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.console);
    std::string sent = Sent();
    ASSERT_GE(sent.size(), c.caller_tail.size());
    EXPECT_EQ(sent.substr(sent.size() - c.caller_tail.size()), c.caller_tail);
    SetHangupSignal(0);
  }
}

// The sysop's shell: the caller reads only the two notes; the local screen,
// its colours and the status line come back as they were.
TEST_F(SupervisionTest, ShellPutsTheLocalScreenBack) {
  const char* old_shell = std::getenv("SHELL");
  std::string kept = old_shell ? old_shell : "";
  setenv("SHELL", "/bin/true", 1);
  caller.user_alias = "Shelly";
  SetTimeLimit(30);
  DrawStatusLine(false);
  WritePipedLine("|12red line");
  testing::internal::CaptureStderr();
  ShellToDos();
  std::string console = testing::internal::GetCapturedStderr();
  if (old_shell) setenv("SHELL", kept.c_str(), 1); else unsetenv("SHELL");
  EXPECT_NE(console.find("Type \"exit\" to return to door...\r\n"), std::string::npos);
  std::string sent = Sent();
  size_t left = sent.find("Sysop has shelled to the OS...\r\n");
  size_t back = sent.find("Sysop has returned from shell...\r\n");
  ASSERT_NE(left, std::string::npos);
  ASSERT_NE(back, std::string::npos);
  EXPECT_LT(left, back);
  EXPECT_EQ(sent.find("exit"), std::string::npos);  // the shell's note is the sysop's only
  EXPECT_EQ(ConsoleRowText(1).substr(0, 8), "red line");
  EXPECT_EQ(screen.cells[0][0].attr, 12);
  EXPECT_EQ(ConsoleRowText(3).substr(0, 31), "* Sysop has shelled to the OS..");
  EXPECT_EQ(ConsoleRowText(4).substr(0, 34), "* Sysop has returned from shell...");
  EXPECT_EQ(screen.cursor_row, 5);
  EXPECT_EQ(screen.window_top, 1);
  EXPECT_EQ(screen.window_bottom, 24);
  EXPECT_EQ(ConsoleRowText(25).substr(0, 14), " User [Shelly ");
}

TEST_F(SupervisionTest, DelaysFlushFirstAndAreCountedInTests) {
  SendRaw("before");
  TimedDelay(400);
  TimedDelay(0);
  EXPECT_EQ(port_.output, "before");
  EXPECT_EQ(TestDelayTotalMs(), 400);
}

}  // namespace
