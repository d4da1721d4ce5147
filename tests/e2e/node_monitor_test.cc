// The sysop's side of headless visits: a caller plays on a pipe as node 3
// while `zelvina --who` lists the node and `zelvina --monitor 3`, on a
// pseudo-terminal of its own, shows the caller's screen and steers the
// visit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "door/node_protocol.h"
#include "platform/local_socket.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/harness_visit.h"
#include "tests/e2e/harness_vterm.h"

namespace e2e {
namespace {

// A DOOR.SYS that names the node on line 4.
std::string DoorSysOnNode(int node) {
  std::string text = DoorSys("Tester", "Test Caller", 60, true);
  size_t line4 = 0;
  for (int i = 0; i < 3; ++i) line4 = text.find("\r\n", line4) + 2;
  size_t end = text.find("\r\n", line4);
  return text.substr(0, line4) + std::to_string(node) + text.substr(end);
}

DoorOptions CallerOnNode(int node) {
  DoorOptions options;
  options.line = Line::kPipe;
  options.drop_file_name = "door.sys";
  options.drop_file_contents = DoorSysOnNode(node);
  // Started at a whole minute, so no minute of the caller's time runs out
  // while a test reads it.
  options.faketime = "@2026-12-22 10:00:00";
  return options;
}

// What `zelvina --who` prints; its exit code must be 0.
std::string Who(GameDir& dir) {
  DoorOptions options;
  options.args = {"--who"};
  Door who(dir, options);
  EXPECT_EQ(who.WaitExit(10000), 0);
  return who.Output();
}

// The line of --who's list for a node ("" when it has none).
std::string WhoLine(const std::string& listing, int node) {
  std::string number = std::to_string(node);
  std::string start =
      std::string(number.size() < 5 ? 5 - number.size() : 0, ' ') + number + "  ";
  for (size_t at = 0; at < listing.size();) {
    size_t end = listing.find('\n', at);
    if (end == std::string::npos) end = listing.size();
    std::string line = listing.substr(at, end - at);
    if (line.rfind(start, 0) == 0) return line;
    at = end + 1;
  }
  return "";
}

// `zelvina --monitor NODE` on a pseudo-terminal of its own.
DoorOptions Monitor(int node) {
  DoorOptions options;
  options.line = Line::kLocal;
  options.args = {"--monitor", std::to_string(node)};
  return options;
}

// Waits until the monitor's painted row holds the text.
bool WaitForRow(Door& monitor, int row, const std::string& text, int timeout_ms = 5000) {
  for (int waited = 0; waited <= ScaledMs(timeout_ms); waited += 50) {
    if (monitor.ScreenRow(row).find(text) != std::string::npos) return true;
    if (!monitor.Running()) return monitor.ScreenRow(row).find(text) != std::string::npos;
    monitor.Collect(50);
  }
  return false;
}

// Waits until some painted row holds the text.
bool WaitForScreenText(Door& monitor, const std::string& text, int timeout_ms = 5000) {
  for (int waited = 0; waited <= ScaledMs(timeout_ms); waited += 50) {
    for (int row = 1; row <= 25; ++row) {
      if (monitor.ScreenRow(row).find(text) != std::string::npos) return true;
    }
    monitor.Collect(50);
  }
  return false;
}

mode_t ModeOf(const GameDir& dir, const std::string& name) {
  struct stat st;
  return lstat((dir.path() + "/" + name).c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(NodeMonitor, WhoListsTheCallerOnAPrivateSocketUntilTheVisitEnds) {
  GameDir dir;
  dir.InstallShippedData();
  EXPECT_EQ(Who(dir), "No one is playing.\n");
  Door caller(dir, CallerOnNode(3));
  ASSERT_TRUE(EnterAsNewVirus(caller, "Slimey")) << VisibleText(caller.Output());
  // What a terminal sends for Alt-K and Alt-minus: from the caller, keys.
  caller.Send("\x1bk\x1b-");

  std::string listing = Who(dir);
  std::string line = WhoLine(listing, 3);
  ASSERT_FALSE(line.empty()) << listing;
  EXPECT_NE(listing.find("Caller"), std::string::npos);  // the heading
  EXPECT_NE(line.find("Tester"), std::string::npos) << line;
  EXPECT_NE(line.find("Slimey"), std::string::npos) << line;
  EXPECT_NE(line.find("pipe"), std::string::npos) << line;
  EXPECT_NE(line.find(" 60  "), std::string::npos) << line;
  EXPECT_TRUE(caller.Running());

  EXPECT_TRUE(S_ISDIR(ModeOf(dir, "nodes")));
  EXPECT_EQ(ModeOf(dir, "nodes") & 07777, 0700u);
  EXPECT_TRUE(S_ISSOCK(ModeOf(dir, "nodes/3.sock")));
  EXPECT_EQ(ModeOf(dir, "nodes/3.sock") & 07777, 0600u);

  ASSERT_TRUE(QuitFromMainMenu(caller));
  EXPECT_EQ(ModeOf(dir, "nodes/3.sock"), 0u);
  EXPECT_EQ(Who(dir), "No one is playing.\n");
}

struct NodeCase {
  const char* name;
  std::vector<std::string> args;
  std::string drop_file_name;
  std::string drop_file_contents;
  int node;  // 0: the process id
};

void PrintTo(const NodeCase& c, std::ostream* os) { *os << c.name; }

class NodeChoice : public ::testing::TestWithParam<NodeCase> {};

TEST_P(NodeChoice, WhoShowsTheNodeInUse) {
  GameDir dir;
  dir.InstallShippedData();
  DoorOptions options;
  options.args = GetParam().args;
  options.drop_file_name = GetParam().drop_file_name;
  options.drop_file_contents = GetParam().drop_file_contents;
  Door caller(dir, options);
  ASSERT_TRUE(WaitForVisible(caller, "[Press Any Key]")) << VisibleText(caller.Output());
  int node = GetParam().node > 0 ? GetParam().node : caller.pid();
  std::string listing = Who(dir);
  EXPECT_NE(WhoLine(listing, node).find("Tester"), std::string::npos) << listing;
  EXPECT_TRUE(S_ISSOCK(ModeOf(dir, "nodes/" + std::to_string(node) + ".sock")));
  caller.Hangup();
  EXPECT_EQ(caller.WaitExit(), 0);
}

std::string ChainTxt() {
  std::vector<std::string> lines(21, "0");
  lines[1] = "Tester";
  lines[2] = "Test Caller";
  lines[13] = "1";     // ANSI
  lines[14] = "1";     // remote
  lines[15] = "3600";  // seconds left
  lines[19] = "38400";
  lines[20] = "1";
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A DOOR32.SYS for a caller on standard input and output, its line 11 (the
// last) naming the node.
std::string Door32SysOnNode(int node) {
  std::string text = Door32Sys(2, -1, "Tester", "Test Caller", 60, true);
  size_t last = text.rfind("\r\n", text.size() - 3) + 2;
  return text.substr(0, last) + std::to_string(node) + "\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    Sources, NodeChoice,
    ::testing::Values(
        NodeCase{"OptionOverridesTheDropFile", {"-N", "12", "door.sys"}, "door.sys",
                 DoorSysOnNode(3), 12},
        NodeCase{"OptionAfterTheDropFile", {"door.sys", "-N", "4"}, "door.sys",
                 DoorSysOnNode(3), 4},
        NodeCase{"Door32SysLine11", {}, "door32.sys", Door32SysOnNode(6), 6},
        NodeCase{"ChainTxtNamesNoneSoTheProcessId", {}, "chain.txt", ChainTxt(), 0}),
    [](const ::testing::TestParamInfo<NodeCase>& info) { return info.param.name; });

TEST(NodeMonitor, ASecondVisitOnALiveNodeTakesItsProcessId) {
  GameDir dir;
  dir.InstallShippedData();
  Door first(dir, CallerOnNode(3));
  ASSERT_TRUE(WaitForVisible(first, "[Press Any Key]"));
  Door second(dir, CallerOnNode(3));
  ASSERT_TRUE(WaitForVisible(second, "[Press Any Key]"));
  EXPECT_NE(second.LocalOutput().find("Node 3 is in use by another visit; this visit is node " +
                                      std::to_string(second.pid())),
            std::string::npos)
      << second.LocalOutput();
  std::string listing = Who(dir);
  EXPECT_FALSE(WhoLine(listing, 3).empty()) << listing;
  EXPECT_FALSE(WhoLine(listing, second.pid()).empty()) << listing;
  first.Hangup();
  second.Hangup();
  EXPECT_EQ(first.WaitExit(), 0);
  EXPECT_EQ(second.WaitExit(), 0);
}

TEST(NodeMonitor, SocketOfAKilledVisitIsRemovedByWho) {
  GameDir dir;
  dir.InstallShippedData();
  Door caller(dir, CallerOnNode(3));
  ASSERT_TRUE(WaitForVisible(caller, "[Press Any Key]"));
  caller.Signal(SIGKILL);
  caller.WaitExit();
  ASSERT_TRUE(S_ISSOCK(ModeOf(dir, "nodes/3.sock")));  // left behind
  EXPECT_EQ(Who(dir), "No one is playing.\n");
  EXPECT_EQ(ModeOf(dir, "nodes/3.sock"), 0u);
}

// The caller's screen, cell by cell (character and attribute, a blank's
// background only), and its cursor: the door's output once it waits
// again, drawn by a terminal of `rows` rows.
std::string CallerScreen(Door& caller, int rows = 24) {
  caller.WaitUntilIdle(1000);
  CallerTerminal terminal(false, std::max(rows, 25));
  terminal.Feed(caller.Output());
  std::string cells;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= 80; ++column) {
      int ch = terminal.Cp437At(column, row);
      uint8_t attr = terminal.AttributeAt(column, row);
      cells += static_cast<char>(ch);
      cells += static_cast<char>(ch == ' ' ? attr & 0x70 : attr);
    }
  }
  return cells + " cursor " + std::to_string(terminal.CursorColumn()) + "," +
         std::to_string(terminal.CursorRow());
}

// The chat runs on a screen of its own; at its end the caller's screen is
// the game's again, every cell and the cursor. A kick tells the caller on
// a line of its own.
TEST(NodeMonitor, AfterAChatTheCallersScreenIsTheGamesAndAKickIsTold) {
  GameDir dir;
  dir.InstallShippedData();
  Door caller(dir, CallerOnNode(3));
  ASSERT_TRUE(EnterAsNewVirus(caller, "Slimey")) << VisibleText(caller.Output());
  Door monitor(dir, Monitor(3));
  ASSERT_TRUE(WaitForScreenText(monitor, "Zelvina Main")) << monitor.ScreenRow(6);
  caller.Send("W");  // a text field, half typed
  ASSERT_TRUE(WaitForVisible(caller, "Send mail to whom? "));
  caller.Send("Sli");
  ASSERT_TRUE(WaitForScreenText(monitor, "Send mail to whom? Sli"));
  const std::string game = CallerScreen(caller);
  monitor.Send("\x1b" "c");
  ASSERT_TRUE(WaitForVisible(caller, "Chat mode engaged..."));
  monitor.Send(std::string(30, '=') + "\r" + std::string(30, '#') + "\r");
  ASSERT_TRUE(WaitForVisible(caller, std::string(30, '#')));
  monitor.Send("\x1b");
  ASSERT_TRUE(WaitForVisible(caller, "Chat mode complete..."));
  EXPECT_EQ(CallerScreen(caller), game);
  // The field takes the rest of the name as if nothing had happened.
  caller.Send("mey\r");
  ASSERT_TRUE(WaitForVisible(caller, "Message Topic: ")) << VisibleText(caller.Pending());

  monitor.Send("\x1bk");
  EXPECT_EQ(caller.WaitExit(), 0);
  CallerTerminal terminal(false);
  terminal.Feed(caller.Output());
  EXPECT_EQ(terminal.CursorColumn(), 1);
  std::string told;
  for (int column = 1; column <= 80; ++column) {
    told += static_cast<char>(terminal.Cp437At(column, terminal.CursorRow() - 1));
  }
  EXPECT_EQ(told, "The sysop has ended your visit." + std::string(49, ' '));
  EXPECT_EQ(monitor.WaitExit(), 0);
}

// The exchange fills all 25 rows of a 25-row caller, one more than the
// sysop's screen has for the game: after a chat the caller gets back all
// of them, the top rule included, not the sysop's 24.
TEST(NodeMonitor, AChatAtTheExchangeGivesA25RowCallerEveryRowBack) {
  GameDir dir;
  WriteMaintStamp(dir);
  Player gunk = KnownPlayer("Tester", "Gunk");
  gunk.pods = 5;
  WritePlayers(dir, {{1, gunk}});
  DoorOptions options = CallerOnNode(3);
  const std::string page24 = "\r\nGR\r\n24\r\n";
  const size_t page = options.drop_file_contents.find(page24);
  ASSERT_NE(page, std::string::npos);
  options.drop_file_contents.replace(page, page24.size(), "\r\nGR\r\n25\r\n");
  Door caller(dir, options);
  ASSERT_TRUE(EnterAsKnownVirus(caller)) << VisibleText(caller.Output());
  caller.Send("S");
  ASSERT_TRUE(WaitForVisible(caller, "[Sewers]"));
  caller.Send("E");
  ASSERT_TRUE(WaitForVisible(caller, "Your Choice: "));
  Door monitor(dir, Monitor(3));
  ASSERT_TRUE(WaitForScreenText(monitor, "Your Choice: "));
  const std::string exchange = CallerScreen(caller, 25);
  for (int column = 0; column < 3; ++column)  // the top rule
    ASSERT_EQ(exchange[column * 2], '\xdf') << VisibleText(caller.Output());
  monitor.Send("\x1b" "c");
  ASSERT_TRUE(WaitForVisible(caller, "Chat mode engaged..."));
  monitor.Send(std::string(30, '#') + "\r");
  ASSERT_TRUE(WaitForVisible(caller, std::string(30, '#')));
  monitor.Send("\x1b");
  ASSERT_TRUE(WaitForVisible(caller, "Chat mode complete..."));
  EXPECT_EQ(CallerScreen(caller, 25), exchange);
  monitor.Send("\x1bk");
  EXPECT_EQ(caller.WaitExit(), 0);
  EXPECT_EQ(monitor.WaitExit(), 0);
}

TEST(NodeMonitor, MonitorShowsTheScreensLiveChatsGivesTimeAndKicks) {
  GameDir dir;
  dir.InstallShippedData();
  Door caller(dir, CallerOnNode(3));
  ASSERT_TRUE(EnterAsNewVirus(caller, "Slimey")) << VisibleText(caller.Output());
  Door monitor(dir, Monitor(3));
  ASSERT_TRUE(WaitForScreenText(monitor, "Zelvina Main")) << monitor.ScreenRow(6);
  EXPECT_TRUE(monitor.LineInRawMode());
  std::string status = monitor.ScreenRow(25);
  EXPECT_EQ(status.substr(7, 6), "Tester") << status;
  EXPECT_EQ(status.substr(60, 2), "60") << status;
  EXPECT_EQ(monitor.ScreenAttribute(1, 25), 0x70);

  caller.Send("V");  // the caller's next screen reaches the monitor
  ASSERT_TRUE(WaitForScreenText(monitor, "your virus, laid bare"));
  monitor.Mark();
  monitor.Signal(SIGWINCH);  // a resized terminal is painted whole again
  EXPECT_TRUE(monitor.WaitFor("\x1b[2J"));
  EXPECT_TRUE(WaitForScreenText(monitor, "your virus, laid bare"));

  monitor.Send("\x1b-");  // Alt-minus: a minute less
  ASSERT_TRUE(WaitForRow(monitor, 25, "[59  ]")) << monitor.ScreenRow(25);
  EXPECT_NE(WhoLine(Who(dir), 3).find(" 59  "), std::string::npos);
  monitor.Send("\x1b=\x1b+");  // Alt-equals and Alt-plus: two more
  ASSERT_TRUE(WaitForRow(monitor, 25, "[61  ]")) << monitor.ScreenRow(25);
  monitor.Send("\x1bj");  // Alt-J is not offered
  monitor.Send("\x1bz");  // Alt-Z: the key help, of the keys a watcher has
  ASSERT_TRUE(WaitForRow(monitor, 25, "Alt-C  Chat"));
  EXPECT_EQ(monitor.ScreenRow(25).find("Alt-J"), std::string::npos) << monitor.ScreenRow(25);
  EXPECT_NE(monitor.ScreenRow(25).find("Alt-Z Help"), std::string::npos);
  monitor.Send("\x1bz");
  ASSERT_TRUE(WaitForRow(monitor, 25, "Tester"));

  caller.Mark();
  monitor.Send("\x1b" "c");  // Alt-C: the caller sees the chat
  ASSERT_TRUE(WaitForVisible(caller, "Chat mode engaged...")) << VisibleText(caller.Pending());
  monitor.Send("Hello slime");
  ASSERT_TRUE(WaitForVisible(caller, "Hello slime"));
  ASSERT_TRUE(WaitForScreenText(monitor, "Hello slime"));
  caller.Send(" hi");
  ASSERT_TRUE(WaitForScreenText(monitor, "Hello slime hi"));
  monitor.Send("\x1b");  // a lone Esc ends the chat
  ASSERT_TRUE(WaitForVisible(caller, "Chat mode complete..."));
  EXPECT_EQ(VisibleText(caller.Output()).find("shelled"), std::string::npos);

  monitor.Send("\x1bk");  // Alt-K: the visit ends
  EXPECT_EQ(caller.WaitExit(), 0);
  EXPECT_EQ(monitor.WaitExit(), 0);
  EXPECT_NE(monitor.Output().find("The visit on node 3 has ended."), std::string::npos);
  EXPECT_FALSE(monitor.LineInRawMode());
  // Each thing the sysop did is in the log, with the node, in order.
  const char* const done[] = {
      "node 3: sysop time -1 minute, 59 left (from --monitor)",
      "node 3: sysop time +1 minute, 60 left (from --monitor)",
      "node 3: sysop time +1 minute, 61 left (from --monitor)",
      "node 3: sysop chat start (from --monitor)",
      "node 3: sysop chat end (from --monitor)",
      "node 3: sysop kick (from --monitor)",
      "node 3: visit end: kick",
  };
  std::string log = dir.Read("zelvina.log");
  size_t at = 0;
  for (const char* line : done) {
    at = log.find(std::string(line) + "\n", at);
    EXPECT_NE(at, std::string::npos) << line << " in\n" << log;
    if (at == std::string::npos) break;
  }
}

TEST(NodeMonitor, SeveralMonitorsWatchAndCtrlBracketLeavesTheCallerUndisturbed) {
  GameDir dir;
  dir.InstallShippedData();
  Door caller(dir, CallerOnNode(3));
  ASSERT_TRUE(EnterAsNewVirus(caller, "Slimey"));
  Door first(dir, Monitor(3));
  Door second(dir, Monitor(3));
  ASSERT_TRUE(WaitForScreenText(first, "Zelvina Main"));
  ASSERT_TRUE(WaitForScreenText(second, "Zelvina Main"));

  caller.Mark();
  first.Send("\x1d");  // Ctrl-]
  EXPECT_EQ(first.WaitExit(), 0);
  EXPECT_NE(first.Output().find("Left node 3; the visit goes on."), std::string::npos);
  EXPECT_FALSE(first.LineInRawMode());
  caller.Collect(ScaledMs(300));
  EXPECT_EQ(caller.Pending(), "");  // the caller saw nothing of it
  EXPECT_TRUE(caller.Running());

  caller.Send("V");
  ASSERT_TRUE(WaitForScreenText(second, "your virus, laid bare"));
  // A monitor ended by a signal puts its terminal back too.
  EXPECT_TRUE(second.LineInRawMode());
  second.Signal(SIGTERM);
  EXPECT_EQ(second.WaitExit(), 0);
  EXPECT_FALSE(second.LineInRawMode());
  caller.Send(" ");
  ASSERT_TRUE(WaitForVisible(caller, kMainMenuPrompt));
  ASSERT_TRUE(QuitFromMainMenu(caller));
}

TEST(NodeMonitor, MonitorOfANodeNoOneIsOnSaysSo) {
  GameDir dir;
  Door monitor(dir, Monitor(5));
  EXPECT_EQ(monitor.WaitExit(), 1);
  EXPECT_NE(monitor.Output().find("No one is playing on node 5."), std::string::npos);
  EXPECT_FALSE(monitor.LineInRawMode());
}

// A visit that takes no connections (stopped, or its sysop in the shell)
// with its backlog full of tools that gave up: --who and --monitor say it
// does not answer instead of waiting for ever in connect.
TEST(NodeMonitor, ANodeThatTakesNoConnectionsIsNotWaitedForForEver) {
  GameDir dir;
  std::string path = dir.path() + "/nodes/5.sock";
  ASSERT_EQ(MakePrivateFolder(dir.path() + "/nodes"), 0);
  int stuck = ListenLocalSocket(path);
  ASSERT_GE(stuck, 0);
  // Connects that do not wait, until the backlog takes no more.
  struct sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  std::vector<int> given_up;
  while (given_up.size() < 64) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (connect(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      break;
    }
    given_up.push_back(fd);
  }
  EXPECT_NE(WhoLine(Who(dir), 5).find("(in play, not answering)"), std::string::npos);
  Door monitor(dir, Monitor(5));
  EXPECT_EQ(monitor.WaitExit(10000), 1);
  EXPECT_NE(monitor.Output().find("Node 5 does not answer."), std::string::npos)
      << monitor.Output();
  for (int fd : given_up) close(fd);
  close(stuck);
}

TEST(NodeMonitor, AWatcherThatNeverReadsDoesNotHoldTheCallerUp) {
  GameDir dir;
  dir.InstallShippedData();
  Door caller(dir, CallerOnNode(3));
  ASSERT_TRUE(EnterAsNewVirus(caller, "Slimey"));
  int watcher = ConnectLocalSocket(dir.path() + "/nodes/3.sock");
  ASSERT_GE(watcher, 0);
  std::string hello = EncodeNodeMessage(NodeMessage::kWatch);
  ASSERT_EQ(write(watcher, hello.data(), hello.size()), static_cast<ssize_t>(hello.size()));
  // Hundreds of screens, each a whole screen for the watcher: far more
  // than its socket holds.
  std::string keys;
  for (int i = 0; i < 300; ++i) keys += "V ";
  caller.Send(keys);
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(WaitForVisible(caller, "your virus, laid bare", 10000)) << i;
  }
  ASSERT_TRUE(WaitForVisible(caller, kMainMenuPrompt));
  ASSERT_TRUE(QuitFromMainMenu(caller));
  close(watcher);
}

// A user who may not reach the nodes (not the doors' user, not root) is
// told so by both commands, not that no one plays.
TEST(NodeMonitor, AUserWhoMayNotReachTheNodesIsToldPermissionDenied) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to play another user";
  GameDir dir;
  dir.InstallShippedData();
  Door caller(dir, CallerOnNode(3));
  ASSERT_TRUE(WaitForVisible(caller, "[Press Any Key]"));
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);  // nodes/ stays private
  const std::pair<std::string, std::string> commands[] = {
      {"--monitor 3", "Cannot watch node 3: Permission denied\n"},
      {"--who", "Cannot read the folder nodes: Permission denied\n"},
  };
  for (const auto& [arguments, says] : commands) {
    SCOPED_TRACE(arguments);
    std::string out;
    EXPECT_EQ(RunCommand("cd '" + dir.path() +
                             "' && setpriv --reuid=65534 --regid=65534 --clear-groups '"
                             ZELVINA_BINARY "' " + arguments + " 2>&1 </dev/null",
                         out),
              1);
    EXPECT_EQ(out, says);
  }
  caller.Hangup();
  EXPECT_EQ(caller.WaitExit(), 0);
}

TEST(NodeMonitor, OtherUsersAreRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to play another user";
  GameDir dir;
  dir.InstallShippedData();
  Door caller(dir, CallerOnNode(3));
  ASSERT_TRUE(WaitForVisible(caller, "[Press Any Key]"));
  // Opened by hand for the test, so only the door's own check stands.
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  ASSERT_EQ(chmod((dir.path() + "/nodes").c_str(), 0777), 0);
  ASSERT_EQ(chmod((dir.path() + "/nodes/3.sock").c_str(), 0777), 0);
  pid_t child = fork();
  if (child == 0) {
    signal(SIGPIPE, SIG_IGN);  // the door may hang up before the question
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    int fd = ConnectLocalSocket(dir.path() + "/nodes/3.sock");
    if (fd < 0) _exit(3);
    std::string who = EncodeNodeMessage(NodeMessage::kWho);
    (void)!write(fd, who.data(), who.size());
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, ScaledMs(5000)) <= 0) _exit(5);
    char byte;
    _exit(read(fd, &byte, 1) <= 0 ? 0 : 1);  // hung up on, nothing said
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(WhoLine(Who(dir), 3).find("Tester"), std::string::npos);  // root is served
  caller.Hangup();
  EXPECT_EQ(caller.WaitExit(), 0);
}

}  // namespace
}  // namespace e2e
