#include "platform/local_socket.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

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

}  // namespace
