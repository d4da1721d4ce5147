// The stream port over real descriptors: bytes in order and unchanged,
// output collected and written in blocks, the caller's end noticed.
#include "platform/serial_port.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace {

struct Pipes {
  int to_port[2];
  int from_port[2];
  Pipes() {
    // Without this, a write to a pipe whose reader is closed would end the test program instead of
    // failing with EPIPE. The setting holds for the whole process and is not put back.
    signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(pipe(to_port), 0);
    EXPECT_EQ(pipe(from_port), 0);
  }
  ~Pipes() {
    for (int fd : {to_port[0], to_port[1], from_port[0], from_port[1]}) {
      // A test that closes an end itself stores -1 there, so no descriptor is closed twice.
      if (fd >= 0) close(fd);
    }
  }
  std::string ReadBack() {
    std::string text;
    char buffer[65536];
    // The port's end is still open, so a blocking read would wait once the pipe is empty; this way
    // the loop ends on EAGAIN.
    fcntl(from_port[0], F_SETFL, O_NONBLOCK);
    ssize_t n;
    while ((n = read(from_port[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
    return text;
  }
};

TEST(StreamPort, BytesInOrderAndOutputInBlocks) {
  Pipes pipes;
  StreamPort port(pipes.to_port[0], pipes.from_port[1], false);
  ASSERT_TRUE(port.Open());
  EXPECT_FALSE(port.CharReady());
  // The length is given because the bytes include a NUL. With the last constructor argument false,
  // 0xff is ordinary data and must arrive as sent.
  ASSERT_EQ(write(pipes.to_port[1], "\xff\x00\x1b[A", 5), 5);
  std::string got;
  while (port.CharReady()) got.push_back(static_cast<char>(port.ReadChar()));
  EXPECT_EQ(got, std::string("\xff\x00\x1b[A", 5));
  std::string screen;
  // 2000 bytes run through every byte value at least seven times, so a changed or dropped one
  // shows up.
  for (int i = 0; i < 2000; ++i) screen += static_cast<char>(i % 256);
  for (char c : screen) port.SendChar(c);
  EXPECT_EQ(pipes.ReadBack(), "");  // collected, not yet written
  port.Flush();
  EXPECT_EQ(port.write_calls(), 1);
  EXPECT_EQ(pipes.ReadBack(), screen);
  EXPECT_TRUE(port.Carrier());
}

TEST(StreamPort, LargeOutputGoesOutInFewWrites) {
  Pipes pipes;
  StreamPort port(pipes.to_port[0], pipes.from_port[1], false);
  ASSERT_TRUE(port.Open());
  std::string block(40000, 'x');
  port.SendBlock(block.substr(0, 20000));
  port.SendBlock(block.substr(20000));
  port.Flush();
  // Both blocks must pass through the pipe with nobody reading yet; 40000 bytes fit in the 65536 a
  // Linux pipe holds by default.
  EXPECT_LE(port.write_calls(), 3);
  EXPECT_EQ(pipes.ReadBack(), block);
}

TEST(StreamPort, ATcpSocketSendsEachScreenWithoutNagleDelay) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  // The bind left the port number 0, so the kernel chose a free one; this reads it back for the
  // connect.
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  int caller = socket(AF_INET, SOCK_STREAM, 0);
  // One thread can play both sides, since the kernel completes the connection in the listener's
  // backlog before accept is called.
  ASSERT_EQ(connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  int door = accept(listener, nullptr, nullptr);
  ASSERT_GE(door, 0);
  StreamPort port(door, door, true);
  ASSERT_TRUE(port.Open());
  int nodelay = 0;
  socklen_t size = sizeof nodelay;
  ASSERT_EQ(getsockopt(door, IPPROTO_TCP, TCP_NODELAY, &nodelay, &size), 0);
  EXPECT_NE(nodelay, 0);
  port.Close();
  for (int fd : {door, caller, listener}) close(fd);
}

TEST(StreamPort, EndOfFileAndFailedWritesAreALostCarrier) {
  {
    Pipes pipes;
    StreamPort port(pipes.to_port[0], pipes.from_port[1], false);
    ASSERT_TRUE(port.Open());
    close(pipes.to_port[1]);
    pipes.to_port[1] = -1;
    // End of file shows only when input is looked for, so CharReady comes before the question
    // about the carrier.
    EXPECT_FALSE(port.CharReady());
    EXPECT_FALSE(port.Carrier());
  }
  {
    Pipes pipes;
    StreamPort port(pipes.to_port[0], pipes.from_port[1], false);
    ASSERT_TRUE(port.Open());
    close(pipes.from_port[0]);
    pipes.from_port[0] = -1;
    port.SendBlock("anyone there?");
    // SendBlock may only collect the text; the flush forces the write that fails and loses the
    // carrier.
    port.Flush();
    EXPECT_FALSE(port.Carrier());
  }
}

TEST(StreamPort, TelnetSocket) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  StreamPort port(pair[1], pair[1], true);
  ASSERT_TRUE(port.Open());
  // The port drops the three-byte command ff fb 01, turns the doubled ff into one and keeps only
  // the CR of CR LF. The literal is split because \x01a would be read as a single hex escape.
  ASSERT_EQ(write(pair[0], "\xff\xfb\x01" "a\xff\xff\r\n", 8), 8);
  std::string got;
  while (port.CharReady()) got.push_back(static_cast<char>(port.ReadChar()));
  EXPECT_EQ(got, "a\xff\r");
  port.SendBlock("\xff" "b");
  port.Flush();
  char buffer[16];
  // On the way out the 0xff is doubled, so two bytes sent become three.
  ASSERT_EQ(read(pair[0], buffer, sizeof buffer), 3);
  EXPECT_EQ(std::string(buffer, 3), "\xff\xff" "b");
  close(pair[0]);
  EXPECT_FALSE(port.CharReady());
  EXPECT_FALSE(port.Carrier());
  close(pair[1]);
}

TEST(StreamPort, ClosedDescriptorsCannotOpen) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  close(fds[1]);
  // Nothing is opened after the two closes, so both numbers still name no descriptor here.
  StreamPort port(fds[0], fds[1], false);
  EXPECT_FALSE(port.Open());
  EXPECT_FALSE(DescriptorOpen(fds[0]));
  EXPECT_FALSE(DescriptorIsSocket(fds[0]));
  EXPECT_FALSE(DescriptorOpen(-1));
}

}  // namespace
