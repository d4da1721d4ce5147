// The node's socket inside the door: private files, nodes claimed without
// stealing a live one, --who answers, the watchers' keys as the sysop's,
// and a watcher that stalls or goes away never holding the caller up.
#include "door/node_socket.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "door/door.h"
#include "door/door_internal.h"
#include "door/local_console.h"
#include "door/node_protocol.h"
#include "door/test_port.h"
#include "platform/local_socket.h"
#include "tests/temp_game_dir.h"

namespace {

using door_internal::ThisVisit;

class NodeSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallPortForTest(&port_);
  }
  void TearDown() override {
    NodeClose();
    UninstallPortForTest();
  }

  // A tool's connection to node 7 that has sent `hello`.
  int Connect(NodeMessage hello) {
    int fd = ConnectLocalSocket(NodeSocketPath(7));
    EXPECT_GE(fd, 0);
    if (fd >= 0) Send(fd, EncodeNodeMessage(hello));
    return fd;
  }
  static void Send(int fd, const std::string& bytes) {
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Lets the door take the connection and read what was sent.
  static void Serve() {
    for (int i = 0; i < 3; ++i) NodeService(0);
  }
  // Everything that can be read now; `closed` tells whether the door hung up.
  static std::string ReadNow(int fd, bool* closed = nullptr) {
    std::string got;
    char buffer[65536];
    for (;;) {
      struct pollfd p = {fd, POLLIN, 0};
      if (poll(&p, 1, 0) <= 0) break;
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) {
        if (closed) *closed = true;
        break;
      }
      got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }

  MemoryPort port_;
  TempGameDir game_dir_{TempGameDir::kEnter, "node"};
};

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST_F(NodeSocketTest, FolderAndSocketArePrivateAndTheSocketGoesAtTheEnd) {
  ASSERT_EQ(mkdir("nodes", 0755), 0);  // left open by hand: made private again
  ASSERT_EQ(NodeOpen(7), 7);
  EXPECT_EQ(NodeNumber(), 7);
  EXPECT_TRUE(S_ISDIR(ModeOf("nodes")));
  EXPECT_EQ(ModeOf("nodes") & 07777, 0700u);
  EXPECT_TRUE(S_ISSOCK(ModeOf("nodes/7.sock")));
  EXPECT_EQ(ModeOf("nodes/7.sock") & 07777, 0600u);
  NodeClose();
  EXPECT_EQ(ModeOf("nodes/7.sock"), 0u);
  EXPECT_EQ(NodeNumber(), 0);
}

TEST_F(NodeSocketTest, NoPrivateFolderMeansAnUnwatchedVisitNotAFailedOne) {
  std::ofstream("nodes") << "not a folder";
  EXPECT_EQ(NodeOpen(7), 0);
  EXPECT_EQ(NodeNumber(), 0);
  NodeSendScreen();  // nothing to serve: the visit goes on as ever
  NodeService(0);
  EXPECT_FALSE(NodeKeyWaiting());
  EXPECT_TRUE(S_ISREG(ModeOf("nodes")));
}

TEST_F(NodeSocketTest, LiveNodeIsNotStolenAStaleOneIsTakenOver) {
  ASSERT_EQ(MakePrivateFolder("nodes"), 0);
  int other_visit = ListenLocalSocket("nodes/7.sock");
  ASSERT_GE(other_visit, 0);
  int pid = static_cast<int>(getpid());
  EXPECT_EQ(NodeOpen(7), pid);
  EXPECT_TRUE(S_ISSOCK(ModeOf(NodeSocketPath(pid))));
  NodeClose();
  EXPECT_TRUE(S_ISSOCK(ModeOf("nodes/7.sock")));  // still the other visit's

  close(other_visit);  // killed: its socket stays behind, no one listens
  EXPECT_EQ(NodeOpen(7), 7);
  int tool = Connect(NodeMessage::kWho);
  Serve();
  bool closed = false;
  EXPECT_FALSE(ReadNow(tool, &closed).empty());  // this visit answers now
  close(tool);
  NodeClose();

  // Something that is not a socket is never removed.
  std::ofstream("nodes/8.sock") << "keep";
  EXPECT_EQ(NodeOpen(8), pid);
  EXPECT_TRUE(S_ISREG(ModeOf("nodes/8.sock")));
}

TEST_F(NodeSocketTest, WhoIsAnsweredWithTheVisitAndHungUp) {
  ASSERT_EQ(NodeOpen(7, [] { return std::string("|10Sli|02mey"); }), 7);
  int tool = Connect(NodeMessage::kWho);
  Serve();
  bool closed = false;
  std::string got = ReadNow(tool, &closed);
  close(tool);
  EXPECT_TRUE(closed);
  NodeReader reader;
  reader.Feed(got);
  NodeMessage type;
  std::string payload;
  ASSERT_TRUE(reader.Next(type, payload));
  ASSERT_EQ(type, NodeMessage::kInfo);
  NodeInfo info;
  ASSERT_TRUE(DecodeNodeInfo(payload, info));
  EXPECT_EQ(info.node, 7);
  EXPECT_EQ(info.alias, "Tester");
  EXPECT_EQ(info.virus_name, "Slimey");
  EXPECT_EQ(info.minutes_left, 60);
  EXPECT_FALSE(reader.Next(type, payload));  // nothing but the answer
}

TEST_F(NodeSocketTest, EightAreServedAtOnceTheNinthIsHungUpOn) {
  ASSERT_EQ(NodeOpen(7), 7);
  std::vector<int> tools;
  for (int i = 0; i < 9; ++i) {
    tools.push_back(Connect(NodeMessage::kWatch));
    Serve();
  }
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    bool closed = false;
    std::string got = ReadNow(tools[i], &closed);
    EXPECT_EQ(closed, i == 8);
    EXPECT_EQ(got.empty(), i == 8);  // the info and the screen, or nothing
  }
  // A place that frees up is taken by the next one.
  close(tools[0]);
  Serve();
  int late = Connect(NodeMessage::kWatch);
  Serve();
  EXPECT_FALSE(ReadNow(late).empty());
  for (int i = 1; i < 9; ++i) close(tools[i]);
  close(late);
}

// A tool that repeats its question thousands of times without reading gets
// one answer: the door piles nothing up for it.
TEST_F(NodeSocketTest, AQuestionRepeatedIsAnsweredOnce) {
  ASSERT_EQ(NodeOpen(7), 7);
  const std::string who = EncodeNodeMessage(NodeMessage::kWho);
  const std::string watch = EncodeNodeMessage(NodeMessage::kWatch);
  auto repeated = [](const std::string& message, int times) {
    std::string stream;
    for (int i = 0; i < times; ++i) stream += message;
    return stream;
  };
  struct Case {
    const char* what;
    std::string stream;
    int screens;  // the info comes once in every case
    bool hung_up;
  } cases[] = {
      {"watch again and again", repeated(watch, 3000), 1, false},
      {"who again and again", repeated(who, 3000), 0, true},
      {"who, then watch", who + repeated(watch, 1000), 0, true},
      {"watch, then who", watch + repeated(who, 1000), 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int tool = ConnectLocalSocket(NodeSocketPath(7));
    ASSERT_GE(tool, 0);
    Send(tool, c.stream);
    for (int i = 0; i < 30; ++i) NodeService(0);
    bool closed = false;
    std::string got = ReadNow(tool, &closed);
    close(tool);
    Serve();
    NodeReader reader;
    reader.Feed(got);
    NodeMessage type;
    std::string payload;
    int infos = 0, screens = 0;
    while (reader.Next(type, payload)) {
      infos += type == NodeMessage::kInfo;
      screens += type == NodeMessage::kScreen;
    }
    EXPECT_EQ(infos, 1);
    EXPECT_EQ(screens, c.screens);
    EXPECT_EQ(closed, c.hung_up);
  }
}

int idle_rounds = 0;

TEST_F(NodeSocketTest, WatcherKeysAreTheSysopsButNotTheShellCallerKeysAreNeither) {
  static int shells = 0;
  shells = 0;
  hooks.shell_to_dos = [] { ++shells; };
  ASSERT_EQ(NodeOpen(7), 7);
  // The caller types what a terminal sends for Alt-minus: just keys.
  port_.input = "\x1b-";
  EXPECT_EQ(GetKey(), '\x1b');
  EXPECT_FALSE(ThisVisit().console.last_key_local);
  EXPECT_EQ(MinutesLeft(), 60);

  int tool = Connect(NodeMessage::kWatch);
  for (int key : {0x182, 0x182, 0x124, int{'x'}}) Send(tool, EncodeNodeKey(key));
  idle_rounds = 0;
  // Should the keys never arrive, the caller's "q" ends the wait.
  port_.on_idle = [](MemoryPort& port) {
    if (++idle_rounds == 50) port.input += "q";
  };
  EXPECT_EQ(GetKey(), 'x');
  EXPECT_TRUE(ThisVisit().console.last_key_local);
  EXPECT_EQ(MinutesLeft(), 58);
  EXPECT_EQ(shells, 0);
  close(tool);
}

// The last screen among the messages of a stream.
bool LastScreen(const std::string& stream, ScreenModel& model) {
  NodeReader reader;
  reader.Feed(stream);
  NodeMessage type;
  std::string payload;
  bool found = false;
  while (reader.Next(type, payload)) {
    if (type == NodeMessage::kScreen) found = DecodeNodeScreen(payload, model);
  }
  return found;
}

TEST_F(NodeSocketTest, StalledWatcherGetsTheNewestScreenLaterNeverABacklog) {
  ASSERT_EQ(NodeOpen(7), 7);
  int stalled = Connect(NodeMessage::kWatch);
  int gone = Connect(NodeMessage::kWatch);
  Serve();
  close(gone);  // goes away at once: nothing changes for the caller
  constexpr int kScreens = 3000;
  for (int i = 1; i <= kScreens; ++i) {
    ClearScreen();
    WritePipedLine("|14Screen number " + IntToStr(i));
    FlushOutput();  // never waits for the watchers
  }
  EXPECT_NE(port_.output.find("Screen number 3000"), std::string::npos);
  // Thousands of screens of 4 KB were drawn; the stalled watcher holds only
  // what its socket took before it filled up.
  std::string queued = ReadNow(stalled);
  EXPECT_LT(queued.size(), 2u * 1024 * 1024);
  ScreenModel seen;
  ASSERT_TRUE(LastScreen(queued, seen));
  // Once it reads again, the next flush brings the whole newest screen.
  FlushOutput();
  Serve();
  std::string later = ReadNow(stalled);
  ASSERT_TRUE(LastScreen(queued + later, seen));
  std::string row;
  for (int column = 0; column < 18; ++column) {
    row.push_back(static_cast<char>(seen.cells[0][column].ch));
  }
  EXPECT_EQ(row, "Screen number 3000");
  EXPECT_EQ(seen.cursor_row, screen.cursor_row);
  close(stalled);
  FlushOutput();
  Serve();
}

}  // namespace
