#include "platform/terminal.h"

#include <termios.h>
#include <unistd.h>

namespace {
int saved_fd = -1;
bool raw_now = false;
struct termios saved_mode;
struct termios raw_mode;
}  // namespace

bool EnterRawMode(int fd) {
  struct termios mode;
  if (tcgetattr(fd, &mode) != 0) return false;
  if (saved_fd < 0) {
    saved_fd = fd;
    saved_mode = mode;
  }
  cfmakeraw(&mode);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  raw_mode = mode;
  raw_now = tcsetattr(fd, TCSANOW, &mode) == 0;
  return raw_now;
}

void RestoreTerminalMode() {
  if (saved_fd < 0 || !raw_now) return;
  // TCSANOW, not TCSADRAIN: a caller who stopped reading must not hold the
  // door up at its end.
  tcsetattr(saved_fd, TCSANOW, &saved_mode);
  raw_now = false;
}

void ReenterRawMode() {
  if (saved_fd < 0 || raw_now) return;
  raw_now = tcsetattr(saved_fd, TCSANOW, &raw_mode) == 0;
}
