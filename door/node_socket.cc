#include "door/node_socket.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <deque>

#include "door/door.h"
#include "door/door_internal.h"
#include "door/local_console.h"
#include "door/node_protocol.h"
#include "platform/files.h"
#include "platform/local_socket.h"

namespace {

// Watchers and --who questions served at once; more wait in the backlog.
constexpr int kMaxConnections = 8;
// Keys from watchers not yet taken; more are dropped.
constexpr size_t kMaxQueuedKeys = 64;

struct Connection {
  int fd = -1;
  bool watching = false;
  bool hang_up_when_sent = false;  // a --who answer: done once it is out
  bool screen_due = false;         // the screen changed since it got one
  NodeReader reader;
  std::string pending;             // the rest of a message not taken yet
};

struct NodeState {
  int node = 0;
  int listen_fd = -1;
  std::string path;
  dev_t device = 0;   // the socket file we made, so only it is removed
  ino_t inode = 0;
  std::string line_kind;
  std::string (*virus_name)() = nullptr;  // the caller's, for --who
  int64_t since = 0;
  Connection connections[kMaxConnections];
  std::string screen_sent;  // the screen as last encoded for the watchers
  std::deque<int> keys;
};

NodeState node;

void Drop(Connection& c) {
  if (c.fd >= 0) close(c.fd);
  c = Connection();
}

// Writes what the socket takes of the pending bytes, then the newest screen
// when it is due and the way is free.
void Push(Connection& c) {
  for (;;) {
    if (c.pending.empty()) {
      if (c.hang_up_when_sent) {
        Drop(c);
        return;
      }
      if (!c.watching || !c.screen_due) return;
      c.pending = node.screen_sent;
      c.screen_due = false;
    }
    long n = SendWithoutWaiting(c.fd, c.pending);
    if (n < 0) {
      Drop(c);  // the watcher went away: nothing changes for the caller
      return;
    }
    c.pending.erase(0, static_cast<size_t>(n));
    if (!c.pending.empty()) return;  // full: the rest waits for room
  }
}

// Encodes the screen; every watcher is due for it when it changed.
void RefreshScreen() {
  std::string now = EncodeNodeScreen(screen);
  if (now == node.screen_sent) return;
  node.screen_sent = std::move(now);
  for (Connection& c : node.connections) {
    if (c.fd >= 0 && c.watching) c.screen_due = true;
  }
}

NodeInfo CurrentInfo() {
  NodeInfo info;
  info.node = node.node;
  info.alias = caller.user_alias;
  if (node.virus_name) info.virus_name = StripCodes(node.virus_name());
  info.line_kind = node.line_kind;
  info.minutes_left = MinutesLeft();
  info.since = node.since;
  return info;
}

void Receive(Connection& c) {
  char buffer[1024];
  ssize_t n = read(c.fd, buffer, sizeof buffer);
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
    Drop(c);
    return;
  }
  if (n < 0) return;
  c.reader.Feed(std::string_view(buffer, static_cast<size_t>(n)));
  NodeMessage type;
  std::string payload;
  // A connection asks once, to be answered or watched: the same question
  // again is passed over, so a tool that repeats it without reading cannot
  // pile up answers in the door.
  while (c.reader.Next(type, payload)) {
    bool asked = c.watching || c.hang_up_when_sent;
    if (type == NodeMessage::kWho && !asked) {
      c.pending += EncodeNodeInfo(CurrentInfo());
      c.hang_up_when_sent = true;
    } else if (type == NodeMessage::kWatch && !asked) {
      c.watching = true;
      c.pending += EncodeNodeInfo(CurrentInfo());
      RefreshScreen();
      c.screen_due = true;
    } else if (type == NodeMessage::kKey && c.watching) {
      int key;
      if (DecodeNodeKey(payload, key) && node.keys.size() < kMaxQueuedKeys) {
        node.keys.push_back(key);
      }
    }
  }
  if (c.reader.broken()) {
    Drop(c);
    return;
  }
  Push(c);
}

void AcceptWaiting() {
  for (;;) {
    uid_t peer = 0;
    int fd = AcceptLocalPeer(node.listen_fd, peer);
    if (fd < 0) return;
    Connection* free_slot = nullptr;
    for (Connection& c : node.connections) {
      if (c.fd < 0) {
        free_slot = &c;
        break;
      }
    }
    if (!PeerMayConnect(peer) || free_slot == nullptr) {
      close(fd);
      continue;
    }
    free_slot->fd = fd;
  }
}

// Takes over `path` for this visit: false when a running visit holds it or
// something that is not a socket lies there.
bool Claim(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) {
    dev_t device;
    ino_t inode;
    if (!IsSocketFile(path, device, inode)) return false;
    int fd = ConnectLocalSocket(path);
    if (fd >= 0) {
      close(fd);
      return false;  // alive
    }
    if (errno != ECONNREFUSED) return false;
    unlink(path.c_str());  // left by a visit that was killed
  }
  int fd = ListenLocalSocket(path);
  if (fd < 0) return false;
  node.listen_fd = fd;
  node.path = path;
  IsSocketFile(path, node.device, node.inode);
  return true;
}

}  // namespace

std::string LineKind() {
  if (caller.door32_socket >= 0) return "telnet";
  if (caller.local_mode) return "local";
  return DescriptorKindName(0);
}

std::string NodeSocketPath(int number) {
  return std::string(kNodeFolder) + "/" + std::to_string(number) + ".sock";
}

int NodeOpen(int wanted, std::string (*virus_name)()) {
  NodeClose();
  node.virus_name = virus_name;
  int error = MakePrivateFolder(kNodeFolder);
  if (error != 0) {
    door_internal::LocalMessage(
        std::string("This visit cannot be watched: the folder ") + kNodeFolder +
        " cannot be made private to this user (" + std::strerror(error) + ").\r\n");
    return 0;
  }
  // Two visits starting at once must not both take one stale socket.
  FileLock claim(std::string(kNodeFolder) + "/claim");
  // The process id is the second choice, unless it was the first.
  int pid = static_cast<int>(getpid());
  for (int number : {wanted, pid != wanted ? pid : 0}) {
    if (number <= 0 || !Claim(NodeSocketPath(number))) continue;
    if (number != wanted) {
      door_internal::LocalMessage("Node " + std::to_string(wanted) +
                                  " is in use by another visit; this visit is node " +
                                  std::to_string(number) + ".\r\n");
    }
    node.node = number;
    node.line_kind = LineKind();
    node.since = static_cast<int64_t>(std::time(nullptr));
    node.screen_sent.clear();
    node.keys.clear();
    return number;
  }
  door_internal::LocalMessage("This visit cannot be watched: no socket for node " +
                              std::to_string(wanted) + " could be made in " +
                              kNodeFolder + ".\r\n");
  return 0;
}

void NodeClose() {
  if (node.listen_fd < 0) return;
  RefreshScreen();
  for (Connection& c : node.connections) {
    if (c.fd < 0) continue;
    Push(c);  // the last screen, if the watcher has room for it
    Drop(c);
  }
  close(node.listen_fd);
  node.listen_fd = -1;
  dev_t device;
  ino_t inode;
  if (IsSocketFile(node.path, device, inode) && device == node.device &&
      inode == node.inode) {
    unlink(node.path.c_str());
  }
  node.node = 0;
  node.virus_name = nullptr;
  node.keys.clear();
}

int NodeNumber() { return node.node; }

int NodeAddPollFds(struct pollfd* fds, int room) {
  if (node.listen_fd < 0) return 0;
  int count = 0;
  if (count < room) fds[count++] = {node.listen_fd, POLLIN, 0};
  for (const Connection& c : node.connections) {
    if (c.fd < 0 || count >= room) continue;
    short events = POLLIN;
    if (!c.pending.empty()) events |= POLLOUT;
    fds[count++] = {c.fd, events, 0};
  }
  return count;
}

void NodeHandlePoll(const struct pollfd* fds, int count) {
  if (node.listen_fd < 0) return;
  for (int i = 0; i < count; ++i) {
    if (fds[i].revents == 0) continue;
    if (fds[i].fd == node.listen_fd) {
      AcceptWaiting();
      continue;
    }
    for (Connection& c : node.connections) {
      if (c.fd != fds[i].fd) continue;
      if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
        Receive(c);
      } else if (fds[i].revents & POLLOUT) {
        Push(c);
      } else {
        Drop(c);
      }
      break;
    }
  }
}

void NodeService(int timeout_ms) {
  if (node.listen_fd < 0) return;
  struct pollfd fds[kMaxConnections + 1];
  int count = NodeAddPollFds(fds, kMaxConnections + 1);
  if (poll(fds, static_cast<nfds_t>(count), timeout_ms) > 0) {
    NodeHandlePoll(fds, count);
  }
}

void NodeSendScreen() {
  if (node.listen_fd < 0) return;
  bool watched = false;
  for (const Connection& c : node.connections) watched |= c.fd >= 0 && c.watching;
  if (!watched) return;
  RefreshScreen();
  for (Connection& c : node.connections) {
    if (c.fd >= 0 && c.watching) Push(c);
  }
}

bool NodeKeyWaiting() { return !node.keys.empty(); }

int NodeReadKey() {
  if (node.keys.empty()) return -1;
  int key = node.keys.front();
  node.keys.pop_front();
  return key;
}
