// The door watching a visit through the real binary: hang-ups and signals
// end it at once, storing the player as it stands; the clock (moved by
// libfaketime) brings inactivity, the five-minute warning and the end of
// the time; start-up errors end it cleanly.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>

#include <chrono>

#include "tests/e2e/harness.h"
#include "tests/e2e/harness_visit.h"

namespace e2e {
namespace {

int64_t Ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct CutCase {
  const char* name;
  Line line;
  int signal_number;  // 0: the caller hangs up
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class DoorCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(DoorCut, EndsWithinASecondStoringThePlayerAsItStands) {
  const CutCase& c = GetParam();
  GameDir dir;
  dir.InstallShippedData();
  DoorOptions options;
  options.line = c.line;
  Door door(dir, options);
  ASSERT_TRUE(EnterAsNewVirus(door, "Slimey")) << VisibleText(door.Output());
  // In the middle of a fight: the battle it used is in memory only.
  door.Send("B");
  ASSERT_TRUE(WaitForVisible(door, "Choice: [ ]"));
  door.Send("S");
  ASSERT_TRUE(PlayUntil(door, "Your Choice: ", {{"[ ]", "S"},
                                               {"[Press Any Key]", " "},
                                               {"Open it? ", "\r"},
                                               {"to save her? ", "\r"},
                                               {"Listen to him? ", "\r"}}))
      << VisibleText(door.Output());
  ASSERT_EQ(ReadPlayers(dir)[1].battles_left, 15);
  int64_t start = Ms();
  if (c.signal_number) {
    door.Signal(c.signal_number);
  } else {
    door.Hangup();
  }
  EXPECT_EQ(door.WaitExit(3000), 0);
  // At once, not at the next second's poll; the sanitized run is slower in
  // everything, so its limit grows with the harness's wait scale.
  EXPECT_LT(Ms() - start, ScaledMs(1000));
  std::vector<Player> players = ReadPlayers(dir);
  int in_use = 0;
  for (const Player& p : players) in_use += p.slot_free == 0;
  EXPECT_EQ(in_use, 1);
  EXPECT_EQ(players[1].handle.Get(), "TESTER");
  EXPECT_EQ(players[1].virus_name.Get(), "Slimey");
  EXPECT_EQ(players[1].max_size, 64);
  EXPECT_LT(players[1].battles_left, 15);
  EXPECT_EQ(players[1].charm, 1);
  EXPECT_NE(players[1].last_year, 0);
  if (c.line == Line::kPty && c.signal_number) {
    EXPECT_FALSE(door.LineInRawMode());
  }
  EXPECT_NE(door.LocalOutput().find("Connection lost."), std::string::npos);
}

// The farewell pauses between its dots; a caller who hangs up there must
// not keep the door running through the rest of them.
TEST(DoorCutInFarewell, EndsAtTheNextPauseAfterTheFailedWrite) {
  for (Line line : {Line::kPipe, Line::kSocket}) {
    GameDir dir;
    dir.InstallShippedData();
    DoorOptions options;
    options.line = line;
    options.game_pauses = true;
    Door door(dir, options);
    ASSERT_TRUE(EnterAsNewVirus(door, "Slimey")) << VisibleText(door.Output());
    door.Send("Q");
    ASSERT_TRUE(PlayUntil(door, "awaits your return", {{"[Press Any Key]", " "}}));
    int64_t start = Ms();
    door.Hangup();
    EXPECT_EQ(door.WaitExit(3000), 0);
    EXPECT_LT(Ms() - start, ScaledMs(1000));
    EXPECT_EQ(door.Output().find("ZzZzZzZz"), std::string::npos);
  }
}

// The second's pause after the news prompt: a hang-up there is seen when
// it happens on every line, not when the pause is over.
TEST(DoorCutInAPause, EndsAtOnceOnEveryLine) {
  for (Line line : {Line::kPipe, Line::kSocket, Line::kPty}) {
    SCOPED_TRACE(static_cast<int>(line));
    GameDir dir;
    dir.InstallShippedData();
    WriteMaintStamp(dir);
    WritePlayers(dir, {{1, KnownPlayer("Tester", "Slimey")}});
    DoorOptions options;
    options.line = line;
    options.game_pauses = true;
    Door door(dir, options);
    ASSERT_TRUE(PlayUntil(door, "esterday's News: ", {{"[Press Any Key]", " "}}))
        << VisibleText(door.Output());
    door.Send("C");
    ASSERT_TRUE(WaitForVisible(door, "Continue")) << VisibleText(door.Output());
    int64_t start = Ms();
    door.Hangup();
    EXPECT_EQ(door.WaitExit(3000), 0);
    EXPECT_LT(Ms() - start, ScaledMs(500));
    EXPECT_NE(door.LocalOutput().find("Connection lost."), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, DoorCut,
    ::testing::Values(CutCase{"PipeHangup", Line::kPipe, 0},
                      CutCase{"SocketHangup", Line::kSocket, 0},
                      CutCase{"PtyHangup", Line::kPty, 0},
                      CutCase{"PipeSigterm", Line::kPipe, SIGTERM},
                      CutCase{"PtySighup", Line::kPty, SIGHUP},
                      CutCase{"PtySigterm", Line::kPty, SIGTERM}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return info.param.name; });

TEST(DoorClock, ThreeIdleMinutesEndTheVisit) {
  GameDir dir;
  dir.InstallShippedData();
  DoorOptions options;
  options.faketime = "@2026-12-22 10:00:00";
  Door door(dir, options);
  ASSERT_TRUE(WaitForVisible(door, "[Press Any Key]")) << door.Output();
  door.SetClock("@2026-12-22 10:02:50");
  // The clock runs on from here: the three minutes are up 10 s later in
  // real time, far beyond this wait even when it is scaled.
  EXPECT_FALSE(WaitForVisible(door, "Inactivity timeout.", 1100));
  door.SetClock("@2026-12-22 10:03:01");
  EXPECT_TRUE(WaitForVisible(door, "* Inactivity timeout.", 3000)) << door.Output();
  EXPECT_EQ(door.WaitExit(), 0);
  // The caller's terminal gets its own colours and plain pastes back after
  // the last text.
  EXPECT_EQ(door.Output().substr(door.Output().size() - 14), "\r\n\x1b[?2004l\x1b[0m");
}

TEST(DoorClock, WarningAtFiveMinutesAndTheEndAtZero) {
  GameDir dir;
  dir.InstallShippedData();
  DoorOptions options;
  options.minutes = 6;
  options.faketime = "@2026-12-22 10:00:00";
  Door door(dir, options);
  ASSERT_TRUE(WaitForVisible(door, "[Press Any Key]")) << door.Output();
  door.Send(" ");
  ASSERT_TRUE(WaitForVisible(door, "Do you want to become a virus? ")) << door.Output();
  door.SetClock("@2026-12-22 10:01:30");
  EXPECT_TRUE(WaitForVisible(door, "* You have 5 minutes remaining.", 3000))
      << VisibleText(door.Output());
  door.Send("Y");
  ASSERT_TRUE(WaitForVisible(door, "Choose A Name for yourself: ")) << door.Output();
  // Keys keep the caller active while the clock runs out.
  for (const char* step : {"@2026-12-22 10:03:20", "@2026-12-22 10:05:10"}) {
    door.SetClock(step);
    door.Mark();
    door.Send("a");
    ASSERT_TRUE(door.WaitFor("a")) << door.Output();
  }
  EXPECT_FALSE(WaitForVisible(door, "You have 0", 500));
  door.SetClock("@2026-12-22 10:06:05");
  EXPECT_TRUE(WaitForVisible(door, "* You have 0 minutes remaining.", 3000))
      << VisibleText(door.Output());
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_EQ(door.Output().substr(door.Output().size() - 14), "\r\n\x1b[?2004l\x1b[0m");
  EXPECT_EQ(VisibleText(door.Output()).find("5 minutes remaining", 0),
            VisibleText(door.Output()).rfind("5 minutes remaining"));
}

// A negative time left in the drop file is no time left: the time-up
// message at the first wait for a key, before anyone is logged in.
TEST(DoorClock, NegativeTimeLeftEndsTheVisitAtOnce) {
  std::vector<std::string> chain(21, "0");
  chain[1] = "TESTER";
  chain[2] = "TEST CALLER";
  chain[13] = "1";
  chain[14] = "1";
  chain[15] = "-60";
  std::string chain_txt;
  for (const std::string& line : chain) chain_txt += line + "\r\n";
  struct Case {
    const char* name;
    std::string file, contents;
  };
  const Case cases[] = {
      {"DOOR.SYS", "DOOR.SYS", DoorSys("Tester", "Test Caller", -5, true)},
      {"CHAIN.TXT", "CHAIN.TXT", chain_txt},
  };
  for (const Case& c : cases) {
    GameDir dir;
    dir.InstallShippedData();
    DoorOptions options;
    options.drop_file_name = c.file;
    options.drop_file_contents = c.contents;
    options.args = {c.file};
    Door door(dir, options);
    EXPECT_TRUE(WaitForVisible(door, "* You have 0 minutes remaining.", 3000))
        << c.name << VisibleText(door.Output());
    EXPECT_EQ(door.WaitExit(), 0) << c.name;
    EXPECT_FALSE(dir.Exists("scores.dat")) << c.name;
  }
}

struct StartCase {
  const char* name;
  std::string drop_file_name;      // written when not empty
  std::string drop_file_contents;
  std::string argument;
  std::string message;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class DoorStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(DoorStart, ErrorLineAndExitCodeZero) {
  const StartCase& c = GetParam();
  GameDir dir;
  DoorOptions options;
  options.args = {c.argument};
  options.drop_file_name = c.drop_file_name;
  options.drop_file_contents = c.drop_file_contents;
  Door door(dir, options);
  EXPECT_EQ(door.WaitExit(), 0);
  // On the console, never down the caller's line.
  EXPECT_EQ(door.LocalOutput(), c.message + "\n");
  EXPECT_EQ(door.Output(), "");
  EXPECT_FALSE(dir.Exists("scores.dat"));
  // The sysop log names the problem and the file, never what is in it.
  std::string log = dir.Read("zelvina.log");
  EXPECT_NE(log.find("drop file problem: " + c.argument + ": "), std::string::npos) << log;
  EXPECT_EQ(log.find("visit start"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Errors, DoorStart,
    ::testing::Values(
        StartCase{"Missing", "", "", "door.sys", "ERROR: Drop file not found."},
        StartCase{"UnknownType", "", "", "L", "ERROR: Unknown drop file type"},
        StartCase{"NamesNobody", "DOOR.SYS", "COM1:\r\n", "DOOR.SYS",
                  "ERROR: Error reading drop file"},
        StartCase{"Binary", "door.sys", std::string("\0\x01\xff\xfe\x1b[2J\0", 9),
                  "door.sys", "ERROR: Error reading drop file"}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return info.param.name; });

TEST(DoorStartNoLine, ClosedStandardInputIsNoPort) {
  GameDir dir;
  dir.Write("door.sys", DoorSys("Tester", "Test Caller", 60, true));
  std::string output;
  EXPECT_EQ(RunCommand("cd '" + dir.path() + "' && exec '" ZELVINA_BINARY
                       "' door.sys 0<&- 2>&1 >/dev/null",  // the console's messages only
                       output),
            0);
  EXPECT_EQ(output, "ERROR: Unable to open communications port\n");
}

}  // namespace
}  // namespace e2e
