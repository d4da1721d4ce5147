// The sysop's records of a visit through the real binary: zelvina.log
// names its start, its events and how it ended, and never a private line of
// the drop file; the bulletins are written, and a real browser shows the
// HTML pages with the names and the art.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "tests/e2e/harness.h"
#include "tests/e2e/harness_browser.h"
#include "tests/e2e/harness_visit.h"

namespace e2e {
namespace {

// What a DOOR.SYS tells the door and it must keep to itself: the phone
// numbers (lines 12 and 13), the password (14) and the birth date (32).
const char* const kPrivate[] = {"555-0199", "555-0142", "Pw-Zq81x!", "03/14/71"};

// Takes the harness's DOOR.SYS apart into lines, swaps four of them and joins them again. getline
// removes only the \n, so a \r in the harness's text stays on its line, and the swapped lines
// bring their own.
std::string DoorSysWithPrivateLines() {
  std::istringstream in(DoorSys("Tester", "Test Caller", 60, true));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  lines[11] = std::string(kPrivate[0]) + "\r";
  lines[12] = std::string(kPrivate[1]) + "\r";
  lines[13] = std::string(kPrivate[2]) + "\r";
  lines[31] = std::string(kPrivate[3]) + "\r";
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The name holds the three characters that HTML gives a meaning to: the log and the text bulletins
// must show them unchanged, and the browser must show them as text.
const char kVirus[] = "Goo<&>Slime";

// A new virus's whole visit from a drop file with private lines, up to the
// normal quit.
void PlayOneVisit(GameDir& dir) {
  dir.InstallShippedData();
  DoorOptions options;
  options.drop_file_name = "door.sys";
  options.drop_file_contents = DoorSysWithPrivateLines();
  Door door(dir, options);
  // A failed ASSERT leaves only this function, not the test, so the callers ask HasFatalFailure()
  // before they read what the visit wrote.
  ASSERT_TRUE(EnterAsNewVirus(door, kVirus)) << VisibleText(door.Output());
  ASSERT_TRUE(QuitFromMainMenu(door)) << VisibleText(door.Output());
}

// Every line of the log as "SOURCE: text" (SOURCE "node N" or "zeldata"),
// after its date and time.
std::vector<std::string> LogLinesBySource(const GameDir& dir) {
  std::vector<std::string> lines;
  std::istringstream log(dir.Read("zelvina.log"));
  const std::regex line("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} (.*)");
  for (std::string text; std::getline(log, text);) {
    std::smatch match;
    EXPECT_TRUE(std::regex_match(text, match, line)) << text;
    lines.push_back(match.size() > 1 ? match[1].str() : text);
  }
  return lines;
}

// Every line of the log, after its date, time and node.
std::vector<std::string> LogEvents(const GameDir& dir) {
  std::vector<std::string> events;
  const std::regex node("node [0-9]+: (.*)");
  for (const std::string& line : LogLinesBySource(dir)) {
    std::smatch match;
    EXPECT_TRUE(std::regex_match(line, match, node)) << line;
    events.push_back(match.size() > 1 ? match[1].str() : line);
  }
  return events;
}

TEST(SysopLog, VisitShowsItsStartEventsAndEndAndNoPrivateLine) {
  GameDir dir;
  PlayOneVisit(dir);
  if (HasFatalFailure()) return;
  // Line 4 of the harness's DOOR.SYS names node 1.
  std::istringstream log(dir.Read("zelvina.log"));
  // LogEvents takes any node number and cuts it off, so the node is checked here on the raw lines.
  for (std::string line; std::getline(log, line);)
    EXPECT_NE(line.find(" node 1: "), std::string::npos) << line;
  // The whole list is compared, so an event too many, missing or out of order fails as well.
  EXPECT_EQ(LogEvents(dir), (std::vector<std::string>{
                                "visit start: Tester (pipe)",
                                std::string("new virus: ") + kVirus + " of Tester",
                                "visit end: quit",
                            }));
  // Nothing the game wrote anywhere holds a private line.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    // door.sys is the test's own input and holds the private lines by design; everything else
    // below the game folder is searched.
    if (!entry.is_regular_file() || entry.path().filename() == "door.sys") continue;
    std::string name = std::filesystem::relative(entry.path(), dir.path()).string();
    std::string bytes = dir.Read(name);
    for (const char* secret : kPrivate)
      EXPECT_EQ(bytes.find(secret), std::string::npos) << secret << " in " << name;
  }
  for (const char* name : {"top.ans", "top.txt", "top.html", "news.ans", "news.txt", "news.html"})
    EXPECT_TRUE(dir.Exists(std::string("bulletins/") + name)) << name;
  EXPECT_NE(dir.Read("bulletins/top.txt").find(std::string(kVirus) + " A"), std::string::npos);
  EXPECT_NE(dir.Read("bulletins/news.txt").find(std::string(kVirus) + " crawled out of the pond"),
            std::string::npos);
}

enum class Ending { kHangup, kSignal, kIdle, kClock, kKick };

// One way to end a visit. signal_number counts only for kSignal and is 0 in the other cases;
// logged is the text expected after "visit end: ".
struct EndCase {
  const char* name;
  Line line;
  Ending ending;
  int signal_number;
  std::string logged;
};

// googletest finds this by the argument's namespace and prints a failing case by its name instead
// of its raw bytes.
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class SysopLogEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(SysopLogEnd, SaysHowTheVisitEnded) {
  const EndCase& c = GetParam();
  GameDir dir;
  dir.InstallShippedData();
  DoorOptions options;
  options.line = c.line;
  options.minutes = c.ending == Ending::kClock ? 2 : 60;
  options.faketime = "@2026-12-22 10:00:00";
  Door door(dir, options);
  if (c.line == Line::kLocal) {
    ASSERT_TRUE(WaitForVisible(door, "Enter your name: ")) << door.Output();
    door.Send("Sysop\r");
  }
  ASSERT_TRUE(WaitForVisible(door, "Press Any Key")) << door.Output();
  switch (c.ending) {
    case Ending::kHangup: door.Hangup(); break;
    case Ending::kSignal: door.Signal(c.signal_number); break;
    case Ending::kIdle: door.SetClock("@2026-12-22 10:03:05"); break;
    case Ending::kClock: door.SetClock("@2026-12-22 10:02:05"); break;
    case Ending::kKick: door.Send("\x1bk"); break;
  }
  EXPECT_EQ(door.WaitExit(), 0);
  std::vector<std::string> events = LogEvents(dir);
  // The sysop's kick is logged as the sysop's action, then as the end.
  bool kicked = c.ending == Ending::kKick;
  ASSERT_EQ(events.size(), kicked ? 3u : 2u) << dir.Read("zelvina.log");
  if (kicked) {
    EXPECT_EQ(events[1], "sysop kick (at the door's keyboard)");
  }
  EXPECT_EQ(events.back(), "visit end: " + c.logged);
  EXPECT_EQ(dir.Read("zelvina.log").substr(0, 16), "2026-12-22 10:00");
}

// The last argument names each test after its case, so the names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Endings, SysopLogEnd,
    ::testing::Values(EndCase{"Hangup", Line::kSocket, Ending::kHangup, 0, "hang-up"},
                      EndCase{"Sighup", Line::kPty, Ending::kSignal, SIGHUP, "hang-up (SIGHUP)"},
                      EndCase{"Sigterm", Line::kPipe, Ending::kSignal, SIGTERM,
                              "terminated (SIGTERM)"},
                      EndCase{"Inactivity", Line::kPipe, Ending::kIdle, 0, "inactivity"},
                      EndCase{"TimeUp", Line::kPipe, Ending::kClock, 0, "time up"},
                      EndCase{"Kick", Line::kLocal, Ending::kKick, 0, "kick"}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });


// zeldata's changes are in the log of the game directory they changed,
// under zeldata's name (not a process id as a node); refused ones are not.
TEST(SysopLog, ZeldataChangesAreLoggedUnderItsOwnName) {
  GameDir dir;
  dir.InstallShippedData();
  WritePlayers(dir, {{1, KnownPlayer("Tester", "Line|CRBreaker")},
                     {2, KnownPlayer("Other", "Cheater")}});
  std::string out;
  ASSERT_EQ(RunZeldata(dir, "rename linebreaker Mended", out), 0) << out;
  ASSERT_EQ(RunZeldata(dir, "delete nobody", out), 1) << out;
  ASSERT_EQ(RunZeldata(dir, "rename mended Cheater", out), 1) << out;
  // From elsewhere, naming the file: the line goes to that game's log.
  ASSERT_EQ(RunCommand("cd / && '" ZELVINA_BUILD_DIR "/tools/zeldata' delete cheater '" +
                           dir.path() + "/scores.dat' 2>&1",
                       out),
            0)
      << out;
  std::vector<std::string> lines = LogLinesBySource(dir);
  ASSERT_EQ(lines.size(), 2u) << dir.Read("zelvina.log");
  EXPECT_EQ(lines[0].rfind(
                "zeldata: renamed \"Line|CRBreaker\" (slot 1, handle \"TESTER\") to \"Mended\"", 0),
            0u)
      << lines[0];
  EXPECT_EQ(lines[1].rfind("zeldata: deleted \"Cheater\" (slot 2, handle \"OTHER\")", 0), 0u)
      << lines[1];
}

TEST(SysopLog, LineKindAndCallerTextAreSafe) {
  GameDir dir;
  dir.InstallShippedData();
  DoorOptions options;
  options.line = Line::kSocket;
  options.alias = "Evil|CR\x1b[2J";  // the drop file's own reader drops the ESC
  Door door(dir, options);
  ASSERT_TRUE(WaitForVisible(door, "Press Any Key")) << door.Output();
  door.Hangup();
  EXPECT_EQ(door.WaitExit(), 0);
  std::vector<std::string> events = LogEvents(dir);
  ASSERT_FALSE(events.empty());
  // The ESC is gone from the alias and so is the colour code |CR, which leaves "[2J" as plain
  // text; the socket line is logged as telnet.
  EXPECT_EQ(events[0], "visit start: Evil[2J (telnet)");
}

TEST(SysopLog, DropFileProblemsThatStillLetTheCallerIn) {
  struct Case {
    const char* what;
    std::string drop_file;
    std::string problem, start;
  };
  // The empty first argument is the alias, so the visit has to start under the real name, Test
  // Caller.
  std::string no_alias = DoorSys("", "Test Caller", 60, true);
  const Case cases[] = {
      {"no alias", no_alias, "no alias, the caller's real name is used",
       "visit start: Test Caller (pipe)"},
      {"no time", DoorSys("Tester", "Test Caller", 0, true), "no minutes left",
       "visit start: Tester (pipe)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameDir dir;
    dir.InstallShippedData();
    DoorOptions options;
    options.drop_file_name = "door.sys";
    options.drop_file_contents = c.drop_file;
    Door door(dir, options);
    // The visit goes on (with no time it ends there): the caller hangs up.
    ASSERT_TRUE(WaitForVisible(door, "Press Any Key")) << door.Output();
    door.Hangup();
    EXPECT_EQ(door.WaitExit(), 0);
    std::vector<std::string> events = LogEvents(dir);
    // At least two, since the lines that end the visit follow; the problem must come before the
    // start.
    ASSERT_GE(events.size(), 2u) << dir.Read("zelvina.log");
    EXPECT_EQ(events[0], "drop file problem: door.sys: " + c.problem);
    EXPECT_EQ(events[1], c.start);
  }
}

TEST(Bulletins, BrowserShowsBothPagesWithTheNamesAndTheArt) {
  GameDir dir;
  PlayOneVisit(dir);
  if (HasFatalFailure()) return;
  // The top edge of a box in UTF-8: a corner, 37 rules and a corner, 39 characters of three bytes
  // each.
  const std::string box_top = "\xE2\x94\x8C" + [] {
    std::string rule;
    for (int i = 0; i < 37; ++i) rule += "\xE2\x94\x80";
    return rule;
  }() + "\xE2\x94\x90";
  const std::string full_block = "\xE2\x96\x88";
  struct Page {
    const char* file;
    std::vector<std::string> shown;
  };
  const Page pages[] = {
      {"bulletins/top.html", {kVirus, "top virii", box_top, full_block}},
      {"bulletins/news.html",
       {std::string(kVirus) + " crawled out of the pond today!", "Todays Headline:",
        full_block + full_block + full_block}},
  };
  for (const Page& page : pages) {
    SCOPED_TRACE(page.file);
    std::string dom, error;
    ASSERT_TRUE(RenderedDom(dir.path() + "/" + page.file, dom, error)) << error;
    // The virus name's < & > stayed text: the page holds only its own elements.
    EXPECT_EQ(DomElementNames(dom), "html head meta title style body pre span") << dom;
    std::string text = DomText(dom);
    for (const std::string& wanted : page.shown)
      EXPECT_NE(text.find(wanted), std::string::npos) << wanted << "\n" << text;
  }
}

}  // namespace
}  // namespace e2e
