#include "platform/local_socket.h"

#include <fcntl.h>
#include <termios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Fills a socket address; false when the path is too long for one.
bool MakeAddress(const std::string& path, struct sockaddr_un& address) {
  // Zeroed first because memcpy brings no terminator; the >= test below keeps room for that zero.
  // An empty path is refused with the same error as a long one.
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(address.sun_path, path.data(), path.size());
  return true;
}

// 0 waits without limit.
bool SetSendTimeout(int fd, int timeout_ms) {
  // 1500 ms becomes 1 second and 500000 microseconds.
  struct timeval limit = {timeout_ms / 1000, (timeout_ms % 1000) * 1000};
  return setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) == 0;
}

}  // namespace

int MakePrivateFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) == 0) return 0;
  if (errno != EEXIST) return errno;
  struct stat st;
  // lstat does not follow a symbolic link, so a link to a folder is refused with ENOTDIR.
  if (lstat(path.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  if (st.st_uid != geteuid()) return EPERM;
  if ((st.st_mode & 07777) != 0700 && chmod(path.c_str(), 0700) != 0) return errno;
  return 0;
}

int ListenLocalSocket(const std::string& path) {
  struct sockaddr_un address;
  if (!MakeAddress(path, address)) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // The socket is made with no rights for others from the start, so there
  // is no moment in which someone else could connect.
  mode_t old_mask = umask(0177);
  int bound = bind(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address);
  umask(old_mask);
  if (bound != 0 || chmod(path.c_str(), 0600) != 0 || listen(fd, 8) != 0) {
    int error = errno;
    // Only a file this bind created is removed; when the path was already taken, bind fails and
    // the existing file stays.
    if (bound == 0) unlink(path.c_str());
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

int ConnectLocalSocket(const std::string& path, int timeout_ms) {
  struct sockaddr_un address;
  if (!MakeAddress(path, address)) return -1;
  // In a directory others may write, a socket of theirs (or a link to one)
  // could stand where ours should: only one of this user's, or root's, is
  // spoken to.
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      errno = ENOTSOCK;
      return -1;
    }
    if (!PeerMayConnect(st.st_uid)) {
      errno = EPERM;
      return -1;
    }
  }
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // A local socket's connect waits while the listener's backlog is full,
  // as long as the send timeout allows; afterwards sends wait as ever.
  int done = SetSendTimeout(fd, timeout_ms) ? 0 : -1;
  if (done == 0) {
    do {
      done = connect(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address);
    } while (done != 0 && errno == EINTR);
  }
  if (done != 0 || !SetSendTimeout(fd, 0)) {
    int error = errno == EINPROGRESS ? EAGAIN : errno;
    close(fd);
    errno = error;
    return -1;
  }
  // And the program listening there must run as this user or root.
  struct ucred credentials;
  socklen_t size = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
      !PeerMayConnect(credentials.uid)) {
    close(fd);
    errno = EPERM;
    return -1;
  }
  return fd;
}

int AcceptLocalPeer(int listen_fd, uid_t& peer_uid) {
  int fd = accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return -1;
  struct ucred credentials;
  socklen_t size = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
    close(fd);
    return -1;
  }
  peer_uid = credentials.uid;
  return fd;
}

bool PeerMayConnect(uid_t peer_uid) { return peer_uid == 0 || peer_uid == geteuid(); }

bool IsSocketFile(const std::string& path, dev_t& device, ino_t& inode) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
  device = st.st_dev;
  inode = st.st_ino;
  return true;
}

// Returns how many bytes went in, possibly fewer than given, 0 when the buffer is full and -1 on
// failure. MSG_NOSIGNAL makes a closed peer an error instead of a SIGPIPE.
long SendWithoutWaiting(int fd, std::string_view bytes) {
  for (;;) {
    ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
  }
}

// Needs a blocking descriptor: on a non-blocking one a full buffer gives EAGAIN and so false,
// perhaps with part of the bytes already sent.
bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

const char* DescriptorKindName(int fd) {
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return "closed";
  if (S_ISSOCK(st.st_mode)) return "socket";
  if (S_ISFIFO(st.st_mode)) return "pipe";
  if (isatty(fd)) {
    int status = 0;
    // A serial port can report its modem lines; a pseudo-terminal refuses the request.
    return ioctl(fd, TIOCMGET, &status) == 0 ? "serial" : "terminal";
  }
  return "file";
}
