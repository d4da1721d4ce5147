#include "door/node_client.h"

#include <dirent.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "door/cp437.h"
#include "door/local_console.h"
#include "door/node_socket.h"
#include "door/sysop_log.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/local_socket.h"
#include "platform/signals.h"
#include "platform/terminal.h"

namespace {

// How long a door may take to answer; a door in the middle of a long
// screen answers at its next wait, well within this.
constexpr int kAnswerWaitMs = 3000;
// A lone ESC waits this long for the rest of a sequence, as in the door.
constexpr int kEscapeWaitMs = 50;
constexpr int kDetachKey = 0x1D;  // Ctrl-]
constexpr int kAltJ = kConsoleExtendedKey + 0x24;

std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string Right(const std::string& text, size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// CP437 text for this terminal: UTF-8 when its locale is, else as it is;
// what the node said in it (an alias, a virus name) can hold no control.
std::string ForTerminal(const std::string& text) {
  static const bool utf8 = LocaleIsUtf8();
  return SysopTerminalText(utf8 ? Cp437ToUtf8(text) : text, utf8);
}

// The node numbers that have a socket in the folder, in order.
std::vector<int> SocketNodes(bool& readable) {
  std::vector<int> nodes;
  readable = true;
  DIR* dir = opendir(kNodeFolder);
  if (dir == nullptr) {
    readable = errno == ENOENT;  // no folder: no one has played yet
    return nodes;
  }
  while (struct dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    size_t dot = name.find(".sock");
    if (dot == 0 || dot > 10 || dot + 5 != name.size() ||
        name.find_first_not_of("0123456789") != dot || name[0] == '0') {
      continue;
    }
    nodes.push_back(std::stoi(name.substr(0, dot)));
  }
  closedir(dir);
  std::sort(nodes.begin(), nodes.end());
  return nodes;
}

// Connects to a node; a socket no one listens on any more is removed
// (under the lock the doors take while they claim a node, so a visit
// starting this moment keeps its new socket). -1 when no one plays there,
// or (`busy` set) when the node's visit takes no connection now: it is
// stopped, or its sysop is in the shell, and its backlog is full.
int ConnectNode(int node, bool& busy) {
  busy = false;
  std::string path = NodeSocketPath(node);
  int fd = ConnectLocalSocket(path, kAnswerWaitMs);
  if (fd < 0 && errno == ECONNREFUSED) {
    FileLock claim(std::string(kNodeFolder) + "/claim");
    fd = ConnectLocalSocket(path, kAnswerWaitMs);
    dev_t device;
    ino_t inode;
    if (fd < 0 && errno == ECONNREFUSED && IsSocketFile(path, device, inode)) {
      unlink(path.c_str());
      errno = ECONNREFUSED;
    }
  }
  busy = fd < 0 && errno == EAGAIN;
  return fd;
}

// Reads from fd into the reader until a message of the type arrives or the
// wait is over.
bool AwaitMessage(int fd, NodeReader& reader, NodeMessage wanted,
                  std::string& payload, int timeout_ms) {
  int64_t end = MonotonicMs() + timeout_ms;
  for (;;) {
    NodeMessage type;
    while (reader.Next(type, payload)) {
      if (type == wanted) return true;
    }
    int64_t left = end - MonotonicMs();
    if (left <= 0 || reader.broken()) return false;
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[8192];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0 || (n < 0 && errno != EINTR)) return false;
    if (n > 0) reader.Feed(std::string_view(buffer, static_cast<size_t>(n)));
  }
}

std::string SinceText(int64_t since, int64_t now) {
  time_t start = static_cast<time_t>(since);
  time_t today = static_cast<time_t>(now);
  struct tm start_tm, now_tm;
  localtime_r(&start, &start_tm);
  localtime_r(&today, &now_tm);
  char text[32];
  bool same_day = start_tm.tm_year == now_tm.tm_year && start_tm.tm_yday == now_tm.tm_yday;
  strftime(text, sizeof text, same_day ? "%H:%M" : "%Y-%m-%d %H:%M", &start_tm);
  return text;
}

// Takes the screens that have come in whole into the local screen model:
// of several that arrived together only the newest shows.
void TakeScreens(NodeReader& reader) {
  NodeMessage type;
  std::string payload;
  while (reader.Next(type, payload)) {
    if (type == NodeMessage::kScreen) DecodeNodeScreen(payload, screen);
  }
  // The door's key help offers its shell, which a watcher does not have
  // (it would run on the door's terminal): the monitor shows it blank.
  static constexpr std::string_view kShellHelp = "Alt-J  Shell";
  size_t at = ConsoleRowText(25).find(kShellHelp);
  if (at != std::string::npos) {
    ConsolePutText(static_cast<int>(at) + 1, 25, std::string(kShellHelp.size(), ' '),
                   screen.cells[24][at].attr);
  }
}

// The monitor's terminal, put back on every way out.
void LeaveTerminal() {
  ConsoleDetachTerminal();
  RestoreTerminalMode();
}

}  // namespace

std::string NodeListHeading() {
  return " Node  " + Padded("Caller", 22) + "  " + Padded("Virus", 22) + "  " +
         Padded("Line", 8) + "  Left  Since";
}

std::string NodeListLine(const NodeInfo& info, int64_t now) {
  std::string virus = info.virus_name.empty() ? "-" : info.virus_name;
  return Right(std::to_string(info.node), 5) + "  " + Padded(info.alias, 22) + "  " +
         Padded(virus, 22) + "  " + Padded(info.line_kind, 8) + "  " +
         Right(std::to_string(info.minutes_left), 4) + "  " + SinceText(info.since, now);
}

std::vector<int> NodesInPlay(bool& readable) {
  std::vector<int> in_play;
  for (int node : SocketNodes(readable)) {
    bool busy = false;
    int fd = ConnectNode(node, busy);
    if (fd >= 0) close(fd);
    if (fd >= 0 || busy) in_play.push_back(node);
  }
  return in_play;
}

int ListNodes() {
  bool readable = true;
  std::vector<int> nodes = SocketNodes(readable);
  if (!readable) {
    std::fprintf(stderr, "Cannot read the folder %s: %s\n", kNodeFolder,
                 std::strerror(errno));
    return 1;
  }
  std::vector<std::string> lines;
  for (int node : nodes) {
    bool busy = false;
    int fd = ConnectNode(node, busy);
    if (fd < 0 && !busy && (errno == EPERM || errno == ENOTSOCK)) {
      lines.push_back(Right(std::to_string(node), 5) +
                      "  (not a socket of this user's; not used)");
      continue;
    }
    if (fd < 0 && !busy) continue;
    NodeReader reader;
    std::string payload;
    NodeInfo info;
    if (fd >= 0 && SendAll(fd, EncodeNodeMessage(NodeMessage::kWho)) &&
        AwaitMessage(fd, reader, NodeMessage::kInfo, payload, kAnswerWaitMs) &&
        DecodeNodeInfo(payload, info)) {
      lines.push_back(NodeListLine(info, static_cast<int64_t>(std::time(nullptr))));
    } else {
      lines.push_back(Right(std::to_string(node), 5) + "  (in play, not answering)");
    }
    if (fd >= 0) close(fd);
  }
  if (lines.empty()) {
    std::puts("No one is playing.");
    return 0;
  }
  std::puts(NodeListHeading().c_str());
  for (const std::string& line : lines) std::puts(ForTerminal(line).c_str());
  return 0;
}

int MonitorNode(int node) {
  bool busy = false;
  int fd = ConnectNode(node, busy);
  NodeReader reader;
  std::string payload;
  if (fd < 0 && !busy && (errno == EACCES || errno == EPERM || errno == ENOTSOCK)) {
    // nodes/ or the node's socket is not this user's: say so, as --who does.
    std::fprintf(stderr, "Cannot watch node %d: %s\n", node, std::strerror(errno));
    return 1;
  }
  if (fd < 0 && !busy) {
    std::printf("No one is playing on node %d.\n", node);
    return 1;
  }
  if (fd < 0 || !SendAll(fd, EncodeNodeMessage(NodeMessage::kWatch)) ||
      !AwaitMessage(fd, reader, NodeMessage::kInfo, payload, kAnswerWaitMs)) {
    // A visit busy for seconds, or one that has all the watchers it takes.
    if (fd >= 0) close(fd);
    std::printf("Node %d does not answer.\n", node);
    return 1;
  }
  InstallSignalHandlers();
  InstallResizeSignal();
  EnterRawMode(0);
  screen = ScreenModel();
  ConsoleAttachTerminal(1);
  ConsoleAttachKeyboard(0);
  bool keyboard_open = true;
  bool visit_ended = false;
  int64_t pending_since = 0;
  TakeScreens(reader);  // what came with the node's answer is shown at once
  ConsolePaint();
  while (!HangupSignal() && keyboard_open && !visit_ended) {
    // A resized terminal may show anything now: paint it whole.
    if (TakeResizeSignal()) {
      ConsoleRepaint();
      ConsolePaint();
    }
    struct pollfd fds[2] = {{fd, POLLIN, 0}, {0, POLLIN, 0}};
    int timeout = -1;
    if (ConsoleKeyboardPending()) {
      int64_t left = pending_since + kEscapeWaitMs - MonotonicMs();
      timeout = left > 0 ? static_cast<int>(left) : 0;
    }
    int ready = poll(fds, 2, timeout);
    if (ready < 0) continue;  // a signal: looked at above
    if (ready == 0 && ConsoleKeyboardPending()) ConsoleKeyboardTimeout();
    if (fds[0].revents) {
      char buffer[16384];
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        visit_ended = true;
      } else if (n > 0) {
        reader.Feed(std::string_view(buffer, static_cast<size_t>(n)));
        TakeScreens(reader);
        if (reader.broken()) visit_ended = true;
      }
    }
    if (fds[1].revents) {
      char buffer[256];
      ssize_t n = read(0, buffer, sizeof buffer);
      if (n > 0) {
        ConsoleKeyboardFeed(std::string_view(buffer, static_cast<size_t>(n)));
        if (ConsoleKeyboardPending()) pending_since = MonotonicMs();
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        keyboard_open = false;
      }
    }
    for (int key = ConsoleReadKey(); key >= 0 && keyboard_open; key = ConsoleReadKey()) {
      if (key == kDetachKey) {
        keyboard_open = false;
      } else if (key != kAltJ) {  // the sysop has a shell already
        if (!SendAll(fd, EncodeNodeKey(key))) visit_ended = true;
      }
    }
    ConsolePaint();
  }
  close(fd);
  // The last screen stays; the note goes below it.
  screen.cursor_column = 1;
  screen.cursor_row = 25;
  LeaveTerminal();
  std::printf("\r\n%s\r\n", visit_ended
                                ? ("The visit on node " + std::to_string(node) + " has ended.").c_str()
                                : ("Left node " + std::to_string(node) + "; the visit goes on.").c_str());
  return 0;
}
