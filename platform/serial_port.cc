#include "platform/serial_port.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/clock.h"
#include "platform/signals.h"

namespace {
// Output is written when this much has been collected, even before a wait.
constexpr size_t kOutputBlock = 16384;
// A caller whose line takes nothing for this long is gone.
constexpr int kWriteStallMs = 30000;
}  // namespace

bool DescriptorOpen(int fd) { return fd >= 0 && fcntl(fd, F_GETFD) != -1; }

bool DescriptorIsSocket(int fd) {
  struct stat st;
  return fd >= 0 && fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

StreamPort::StreamPort(int in_fd, int out_fd, bool telnet)
    : in_fd_(in_fd), out_fd_(out_fd), telnet_(telnet) {}

StreamPort::~StreamPort() { Close(); }

bool StreamPort::Open() {
  if (!DescriptorOpen(in_fd_) || !DescriptorOpen(out_fd_)) return false;
  is_socket_ = DescriptorIsSocket(out_fd_);
  // A screen goes out in one write at each wait, and the door then waits
  // for the caller: Nagle's algorithm would only hold a screen back until
  // the caller's delayed ACK of the one before. (A socket that is no TCP
  // socket refuses the option; nothing is lost then.)
  if (is_socket_) {
    int on = 1;
    setsockopt(out_fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  // A serial device answers TIOCMGET; a pseudo-terminal, pipe or socket
  // does not. DCD is watched only when it is up now, so a line wired
  // without DCD (a null-modem cable) is not taken for a hang-up.
  int status = 0;
  watch_dcd_ = ioctl(in_fd_, TIOCMGET, &status) == 0 && (status & TIOCM_CAR);
  carrier_ = true;
  return true;
}

void StreamPort::Close() {
  if (in_fd_ < 0) return;
  Flush();
  in_fd_ = -1;
  out_fd_ = -1;
}

void StreamPort::ReadAvailable() {
  if (!carrier_ || in_fd_ < 0) return;
  struct pollfd p = {in_fd_, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return;
  char buffer[4096];
  ssize_t n = read(in_fd_, buffer, sizeof buffer);
  if (n > 0) {
    if (input_pos_ == input_.size()) {
      input_.clear();
      input_pos_ = 0;
    }
    std::string_view raw(buffer, static_cast<size_t>(n));
    if (telnet_) {
      TelnetDecode(decoder_, raw, input_);
    } else {
      input_.append(raw);
    }
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    LoseCarrier();  // end of file, hang-up (EIO on a terminal) or an error
  }
}

bool StreamPort::CharReady() {
  if (input_pos_ < input_.size()) return true;
  ReadAvailable();
  return input_pos_ < input_.size();
}

uint8_t StreamPort::ReadChar() {
  if (!CharReady()) return 0;
  return static_cast<uint8_t>(input_[input_pos_++]);
}

bool StreamPort::Carrier() {
  if (carrier_ && watch_dcd_) {
    int status = 0;
    if (ioctl(in_fd_, TIOCMGET, &status) == 0 && !(status & TIOCM_CAR)) {
      LoseCarrier();
    }
  }
  return carrier_;
}

int StreamPort::WindowRows() {
  if (telnet_) return decoder_.window_rows;
  struct winsize size = {};
  if (in_fd_ >= 0 && ioctl(in_fd_, TIOCGWINSZ, &size) == 0) return size.ws_row;
  return 0;
}

void StreamPort::SendBlock(std::string_view bytes) {
  if (telnet_) {
    TelnetEncode(bytes, output_);
  } else {
    output_.append(bytes);
  }
  if (output_.size() >= kOutputBlock) Flush();
}

void StreamPort::Flush() {
  size_t done = 0;
  while (done < output_.size() && carrier_ && out_fd_ >= 0) {
    const char* data = output_.data() + done;
    size_t count = output_.size() - done;
    ssize_t n = is_socket_ ? send(out_fd_, data, count, MSG_NOSIGNAL)
                           : write(out_fd_, data, count);
    ++write_calls_;
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR && !HangupSignal()) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      // A descriptor the BBS left non-blocking: wait for room.
      struct pollfd p = {out_fd_, POLLOUT, 0};
      if (poll(&p, 1, kWriteStallMs) <= 0) LoseCarrier();
    } else {
      LoseCarrier();
    }
  }
  output_.clear();
}
