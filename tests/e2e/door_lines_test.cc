// The caller's line as a BBS hands it over: a DOOR32.SYS socket speaking
// telnet, a pseudo-terminal with a DOOR.SYS, and -L on the sysop's own
// terminal, with the painted screen read back.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "platform/version.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/harness_visit.h"

namespace e2e {
namespace {

// Gives the door time to read what was sent before the next part goes, so
// the parts arrive in separate reads.
void SendApart(Door& door, const std::vector<std::string>& parts) {
  for (const std::string& part : parts) {
    door.Send(part);
    usleep(ScaledMs(30) * 1000);
  }
}

// Waits until a painted row holds text.
bool WaitForRow(Door& door, int row, std::string_view text, int timeout_ms = 5000) {
  for (int waited = 0; waited < ScaledMs(timeout_ms); waited += 20) {
    if (door.ScreenRow(row).find(text) != std::string::npos) return true;
    usleep(20000);
  }
  return false;
}

TEST(DoorLines, TelnetSocketConsumesCommandsAndDoublesFFh) {
  GameDir dir;
  dir.InstallShippedData();
  dir.Write("instruct.doc", "A\xff" "B\r\n");
  DoorOptions options;
  options.line = Line::kSocket;
  Door door(dir, options);
  std::vector<Answer> answers = EntryAnswers();
  answers.push_back({"Do you want to become a virus? ", "Y"});
  ASSERT_TRUE(PlayUntil(door, "Choose A Name for yourself: ", answers))
      << VisibleText(door.Output());
  door.Mark();
  // A name typed between telnet commands split across reads: an option
  // negotiation, a subnegotiation holding IAC IAC, then CR NUL as Enter.
  SendApart(door, {"Sl\xff", "\xfb\x01im\xff\xfa\x18\x01xt\xff\xff",
                   "erm\xff", "\xf0" "ey\r", std::string("\0", 1)});
  ASSERT_TRUE(door.WaitFor("What kind of Virus")) << door.Output();
  EXPECT_EQ(VisibleText(door.Output()).find("Slimey\r\n") != std::string::npos, true)
      << VisibleText(door.Output());
  // CR LF is one Enter too: the gender prompt gets "M" and nothing else.
  door.Send("M");
  ASSERT_TRUE(PlayUntil(door, kMainMenuPrompt, EntryAnswers()))
      << VisibleText(door.Output());
  door.Mark();
  door.Send("?");
  ASSERT_TRUE(door.WaitFor("A\xff" "B")) << door.Output();
  EXPECT_NE(door.RawOutput().find("A\xff\xff" "B"), std::string::npos);
}

TEST(DoorLines, Door32SocketWhateverTheTypeElseStandardInputAndOutput) {
  struct Case {
    Line line;
    int type;
    int socket;
  } cases[] = {
      {Line::kSocket, 0, 5},  // type 0 written for a telnet caller
      {Line::kPipe, 2, 77},   // no such descriptor: the caller is on stdin
      {Line::kPipe, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.socket);
    GameDir dir;
    DoorOptions options;
    options.line = c.line;
    options.drop_file_name = "DOOR32.SYS";
    options.drop_file_contents =
        Door32Sys(c.type, c.socket, "Tester", "Test Caller", 60, true);
    Door door(dir, options);
    ASSERT_TRUE(door.WaitFor(std::string("v") + kGameVersion + "/linux")) << door.Output();
  }
}

TEST(DoorLines, PseudoTerminalIsRawDuringTheVisitAndRestoredAfter) {
  GameDir dir;
  dir.InstallShippedData();
  DoorOptions options;
  options.line = Line::kPty;
  Door door(dir, options);
  ASSERT_TRUE(WaitForVisible(door, "[Press Any Key]")) << door.Output();
  EXPECT_TRUE(door.LineInRawMode());
  door.Mark();
  // One byte, no newline: raw mode hands it over at once, without echo.
  door.Send("x");
  ASSERT_TRUE(WaitForVisible(door, "Do you want to become a virus? ")) << door.Output();
  EXPECT_EQ(VisibleText(door.Output()).find("]x"), std::string::npos);
  door.Send("n");
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_FALSE(door.LineInRawMode());
}

// A -L visit by the sysop, at the title's pause once started.
struct LocalVisit {
  explicit LocalVisit(std::vector<std::string> env = {})
      : door(WithData(dir), Options(std::move(env))) {}
  static GameDir& WithData(GameDir& dir) {
    dir.InstallShippedData();
    return dir;
  }
  static DoorOptions Options(std::vector<std::string> env) {
    DoorOptions options;
    options.line = Line::kLocal;
    options.env = std::move(env);
    return options;
  }
  bool EnterName() {
    if (!WaitForVisible(door, "Enter your name: ")) return false;
    if (door.ScreenRow(1).substr(0, 10) != "LOCAL MODE") return false;
    door.Send("Sysop\r");
    return WaitForRow(door, 17, "Press Any Key");
  }
  GameDir dir;
  Door door;
};

TEST(DoorLines, LocalModeAsksTheNameAndPaintsTheStatusLine) {
  LocalVisit visit;
  Door& door = visit.door;
  ASSERT_TRUE(visit.EnterName()) << door.Output();
  std::string status = door.ScreenRow(25);
  EXPECT_EQ(status.substr(0, 33), " User [Sysop                    ]");
  EXPECT_EQ(status.substr(42, 8), "[LOCAL ]");
  EXPECT_EQ(status.substr(59, 6), "[999 ]");
  EXPECT_EQ(door.ScreenAttribute(8, 25), 0x78);
  EXPECT_EQ(door.ScreenAttribute(7, 25), 0x71);
  // Alt-Z: the key help; the title stays where it was.
  door.Send("\x1bz");
  EXPECT_TRUE(WaitForRow(door, 25, "Alt-C  Chat"));
  EXPECT_EQ(door.ScreenRow(25),
            " Alt-C  Chat     Alt-K  Kick     Alt +/- Time     Alt-J  Shell"
            "       Alt-Z Help ");
  EXPECT_NE(door.ScreenRow(17).find("Press Any Key"), std::string::npos);
  // Alt-K ends the visit at once, the terminal back as it was.
  door.Send("\x1bk");
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_FALSE(door.LineInRawMode());
}

TEST(DoorLines, LocalModeArgumentInAnyCase) {
  for (const char* argument : {"-l", "/l", "/L"}) {
    SCOPED_TRACE(argument);
    GameDir dir;
    DoorOptions options;
    options.line = Line::kLocal;
    options.args = {argument};
    Door door(dir, options);
    EXPECT_TRUE(WaitForVisible(door, "Enter your name: ")) << door.Output();
  }
}

TEST(DoorLines, SysopTimeKeysAndChat) {
  LocalVisit visit;
  Door& door = visit.door;
  ASSERT_TRUE(visit.EnterName()) << door.Output();
  door.Send("\x1b-");  // Alt and minus
  EXPECT_TRUE(WaitForRow(door, 25, "[998 ]")) << door.ScreenRow(25);
  door.Send("\x1b=\x1b=\x1b=");  // Alt and equals (plus)
  EXPECT_TRUE(WaitForRow(door, 25, "[1001]")) << door.ScreenRow(25);
  std::vector<std::string> game;
  for (int row = 1; row <= 24; ++row) game.push_back(door.ScreenRow(row));
  door.Send("\x1b" "c");  // Alt-C: the chat on a screen of its own
  ASSERT_TRUE(WaitForRow(door, 2, "Chat mode engaged..."));
  door.Send("hello there");
  EXPECT_TRUE(WaitForRow(door, 4, "hello there"));
  EXPECT_EQ(door.ScreenAttribute(1, 4), 0x09);  // the sysop in light blue
  door.Send("\x1b");  // a lone Esc ends the chat: the title's screen again
  EXPECT_TRUE(WaitForRow(door, 17, "Press Any Key"));
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(door.ScreenRow(row), game[row - 1]) << row;
  door.Send(" ");  // the title's pause takes a key again
  EXPECT_TRUE(WaitForVisible(door, "Do you want to become a virus? ")) << door.Output();
}

// A door told to end at a pause says so on a line of its own, not after
// the pause's text.
TEST(DoorLines, ConnectionLostStandsOnItsOwnLine) {
  LocalVisit visit;
  Door& door = visit.door;
  ASSERT_TRUE(visit.EnterName()) << door.Output();
  ASSERT_TRUE(WaitForRow(door, 17, "Press Any Key"));
  door.Signal(SIGTERM);
  EXPECT_EQ(door.WaitExit(), 0);
  // The door's end moved the whole screen up a row, below the status line.
  EXPECT_EQ(door.ScreenRow(17).substr(0, 17), "Connection lost. ") << door.ScreenRow(17);
  EXPECT_NE(door.ScreenRow(16).find("Press Any Key"), std::string::npos) << door.ScreenRow(16);
}

TEST(DoorLines, SysopShellWithTheTerminalInNormalMode) {
  LocalVisit visit({"SHELL=/bin/sh"});
  Door& door = visit.door;
  ASSERT_TRUE(visit.EnterName()) << door.Output();
  door.Send("\x1bj");  // Alt-J
  ASSERT_TRUE(WaitForRow(door, 1, "Type \"exit\" to return to door..."));
  EXPECT_FALSE(door.LineInRawMode());
  door.Mark();
  door.Send("echo shell-was-here; exit\r");
  ASSERT_TRUE(door.WaitFor("shell-was-here")) << door.Output();
  // Back in the door: the screen as it was, the status line, raw mode.
  ASSERT_TRUE(WaitForRow(door, 19, "Sysop has returned from shell..."));
  EXPECT_NE(door.ScreenRow(18).find("* Sysop has shelled to the OS..."), std::string::npos);
  EXPECT_NE(door.ScreenRow(17).find("Press Any Key"), std::string::npos);
  EXPECT_EQ(door.ScreenRow(25).substr(0, 12), " User [Sysop");
  EXPECT_TRUE(door.LineInRawMode());
  door.Send("\x1bk");
  EXPECT_EQ(door.WaitExit(), 0);
}

TEST(DoorLines, CtrlCInTheShellDoesNotEndTheVisit) {
  // cat keeps no job control: the Ctrl-C reaches the door's process group.
  // The shell says when it runs, so that the Ctrl-C is typed to it and not
  // to the door before the terminal left raw mode.
  char shell[] = "/tmp/zelvina-shell-XXXXXX";
  int fd = mkstemp(shell);
  ASSERT_GE(fd, 0);
  std::string script = "#!/bin/sh\necho shell-ready\nexec cat\n";
  ASSERT_EQ(write(fd, script.data(), script.size()), static_cast<ssize_t>(script.size()));
  close(fd);
  ASSERT_EQ(chmod(shell, 0755), 0);
  LocalVisit visit({std::string("SHELL=") + shell});
  Door& door = visit.door;
  ASSERT_TRUE(visit.EnterName()) << door.Output();
  door.Send("\x1bj");
  ASSERT_TRUE(WaitForRow(door, 1, "Type \"exit\" to return to door..."));
  ASSERT_TRUE(door.WaitFor("shell-ready")) << door.Output();
  door.Send("\x03");
  ASSERT_TRUE(WaitForRow(door, 19, "Sysop has returned from shell..."))
      << door.Output();
  door.WaitUntilIdle(300);
  EXPECT_TRUE(door.Running());
  EXPECT_TRUE(door.LineInRawMode());
  door.Send("\x1bk");
  EXPECT_EQ(door.WaitExit(), 0);
  unlink(shell);
}

TEST(DoorLines, SysopAltKeysDoNothingInADropFileVisit) {
  GameDir dir;
  dir.InstallShippedData();
  DoorOptions options;
  options.line = Line::kPty;
  // COM0: a local visit from a drop file; the terminal may be anybody's.
  options.drop_file_name = "door.sys";
  options.drop_file_contents = DoorSys("Tester", "Test Caller", 60, true, 0);
  Door door(dir, options);
  ASSERT_TRUE(WaitForVisible(door, "[Press Any Key]")) << door.Output();
  door.Send("\x1bk");  // Alt-K
  door.WaitUntilIdle(300);
  EXPECT_TRUE(door.Running());
  door.Send(" ");
  EXPECT_TRUE(WaitForVisible(door, "Do you want to become a virus? ")) << door.Output();
}

}  // namespace
}  // namespace e2e
