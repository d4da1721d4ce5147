#include "platform/local_socket.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/temp_game_dir.h"

namespace {

// The sysop's tools send to a node that may hang up on them at once: the
// send says so instead of the default SIGPIPE ending the tool unheard.
TEST(LocalSocket, SendAllDeliversOrSaysThePeerIsGone) {
  struct sigaction old_action;
  struct sigaction default_action = {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(SIGPIPE, &default_action, &old_action);

  struct Case {
    const char* what;
    bool peer_reads;
    size_t size;  // more than a socket buffer holds: SendAll waits for room
  } cases[] = {
      {"a short question", true, 3},
      {"more than the socket holds", true, 4 * 1024 * 1024},
      {"a peer that hung up", false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    std::string bytes(c.size, 'x');
    std::string received;
    std::thread reader;
    if (c.peer_reads) {
      reader = std::thread([&] {
        char buffer[65536];
        for (ssize_t n; (n = read(pair[1], buffer, sizeof buffer)) > 0;) received.append(buffer, n);
      });
    } else {
      close(pair[1]);
    }
    EXPECT_EQ(SendAll(pair[0], bytes), c.peer_reads);
    close(pair[0]);
    if (c.peer_reads) {
      reader.join();
      close(pair[1]);
      EXPECT_EQ(received.size(), c.size);
    }
  }
  sigaction(SIGPIPE, &old_action, nullptr);
}

// Fills the backlog of a listener that never accepts, with connects that
// do not wait: the connections made, closed again by the caller.
std::vector<int> FillBacklog(const std::string& path) {
  struct sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  std::vector<int> held;
  for (int i = 0; i < 64; ++i) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (connect(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      break;
    }
    held.push_back(fd);
  }
  return held;
}

// What a connect meets: no socket, a socket no one listens on (its program
// was killed), a listener that takes no more (stopped, its backlog full:
// connect must give up instead of waiting for ever), a live one.
TEST(LocalSocket, ConnectTellsTheListenersApartAndNeverWaitsForEver) {
  TempGameDir dir(TempGameDir::kStayOutside, "socket");
  enum Kind { kNone, kStale, kFull, kLive };
  struct Case {
    const char* what;
    Kind kind;
    int error;  // 0: connected
  } cases[] = {
      {"no socket", kNone, ENOENT},
      {"a killed program's socket", kStale, ECONNREFUSED},
      {"a listener whose backlog is full", kFull, EAGAIN},
      {"a live listener", kLive, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = dir.File(std::to_string(c.kind) + ".sock");
    int listener = c.kind == kNone ? -1 : ListenLocalSocket(path);
    if (c.kind != kNone) {
      ASSERT_GE(listener, 0);
    }
    if (c.kind == kStale) close(listener);
    std::vector<int> held;
    if (c.kind == kFull) held = FillBacklog(path);
    // In a child with an alarm, so a connect that waits for ever fails the
    // test instead of hanging it.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      alarm(10);
      int fd = ConnectLocalSocket(path, 200);
      _exit(fd >= 0 ? 0 : errno);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), c.error);
    for (int fd : held) close(fd);
    if (c.kind != kNone && c.kind != kStale) close(listener);
  }
}

}  // namespace
