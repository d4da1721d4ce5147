// The door's one wait. Whatever the door waits for (the caller's next key,
// the end of a pause, the rest of an escape sequence, the terminal's answer
// to the character-set question), it waits here: one poll over the
// caller's line, the sysop's keyboard and the node's socket, with the short
// timers of both sides' unfinished key sequences. A wait for a key also
// supervises the visit (carrier, inactivity, the caller's minutes, the
// status line) each time it comes round.
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "door/door.h"
#include "door/door_internal.h"
#include "door/game_settings.h"
#include "door/local_console.h"
#include "door/node_socket.h"
#include "platform/clock.h"
#include "platform/serial_port.h"

using namespace door_internal;

namespace {

// A lone ESC from either side waits this long for the rest of a sequence.
constexpr int kEscapeWaitMs = 50;
// Once a sequence is under way (after ESC "[" or ESC "O", inside a UTF-8
// character) the rest is waited for this long.
constexpr int kSequenceWaitMs = 1000;

constexpr int kSecondsPerDay = 86400;

bool CallerLineOpen() { return !caller.local_mode && ThisVisit().line.port != nullptr; }

// When the short wait for the rest of the caller's sequence runs out; 0
// when no sequence is under way.
int64_t CallerSequenceDeadline() {
  if (!CallerLineOpen() || !KeyDecoderPending(ThisVisit().line.keys)) return 0;
  int wait = KeyDecoderInSequence(ThisVisit().line.keys) ? kSequenceWaitMs : kEscapeWaitMs;
  return ThisVisit().line.sequence_since + wait;
}

int64_t KeyboardSequenceDeadline() {
  if (ThisVisit().console.keyboard_gone || ConsoleKeyboardFd() < 0 ||
      !ConsoleKeyboardPending()) {
    return 0;
  }
  return ThisVisit().console.sequence_since + kEscapeWaitMs;
}

// Ends the sequences whose short wait has passed: what they hold is
// decoded as it stands. True when one was ended.
bool EndOverdueSequences(int64_t now) {
  bool ended = false;
  int64_t keyboard = KeyboardSequenceDeadline();
  if (keyboard != 0 && keyboard <= now) {
    ConsoleKeyboardTimeout();
    ended = true;
  }
  int64_t line = CallerSequenceDeadline();
  if (line != 0 && line <= now) {
    KeyDecoderTimeout(ThisVisit().line.keys);
    ended = true;
  }
  return ended;
}

void ReadKeyboard(int keyboard) {
  char buffer[256];
  ssize_t n = read(keyboard, buffer, sizeof buffer);
  if (n > 0) {
    ConsoleKeyboardFeed(std::string_view(buffer, static_cast<size_t>(n)));
    if (ConsoleKeyboardPending()) ThisVisit().console.sequence_since = MonotonicMs();
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    ThisVisit().console.keyboard_gone = true;  // the sysop's terminal closed
  }
}

// Milliseconds to the next whole second of the wall clock.
int MsToNextSecond() {
  int ms = 1000 - NowLocal().millisecond;
  return ms < 1 ? 1 : ms;
}

void RedrawStatus() { hooks.draw_status_line(ThisVisit().console.status_help); }

// One supervision step of a key wait: the first check that applies. True
// when it did something, and the wait should look at the keys again
// before it blocks.
bool Supervise() {
  // The ending hooks do not return; one put in their place that does is
  // not called again before the next wait, so the door never spins.
  if (CallerGone()) {
    hooks.on_carrier_lost();
    WaitForInput(MsToNextSecond());
    return true;
  }
  // Seconds idle, counted across midnight.
  int idle = SecondOfDay() - ThisVisit().clock.idle_start;
  if (idle < 0) {
    idle += kSecondsPerDay;
    // Not most of a day of waiting but a clock set back (a daylight-saving
    // change, a time correction): the count starts again instead of the
    // caller being timed out at once.
    if (idle > kSecondsPerDay / 2) {
      ThisVisit().clock.idle_start = SecondOfDay();
      idle = 0;
    }
  }
  if (idle >= game_settings.inactivity_minutes * 60) {
    hooks.on_inactivity();
    ThisVisit().clock.idle_start = SecondOfDay();
    return true;
  }
  // Redrawn whenever the minute has moved on, so a minute that passed while
  // the door was busy (a shell, a long screen) does not stop the clock.
  int minute = MinuteOfDay();
  if (minute != ThisVisit().clock.last_status_minute) {
    RedrawStatus();
    ThisVisit().clock.last_status_minute = minute;
    return true;
  }
  if (game_settings.time_warning_minutes > 0 &&
      MinutesLeft() == game_settings.time_warning_minutes &&
      !ThisVisit().clock.five_minute_warning_given) {
    hooks.on_five_minutes();
    ThisVisit().clock.five_minute_warning_given = true;
    return true;
  }
  if (MinutesLeft() <= 0) hooks.on_time_up();
  return false;
}

}  // namespace

namespace door_internal {

void Wait(int64_t deadline) {
  int64_t now = MonotonicMs();
  if (EndOverdueSequences(now) || CallerGone()) return;
  struct pollfd fds[kMaxPolled];
  int count = 0;
  int line_index = -1;
  if (CallerLineOpen()) {
    if (ThisVisit().line.port->PollFd() < 0) {
      // A port without a descriptor (a test's) holds every byte it will
      // get before it idles: the rest of a sequence is not waited for, and
      // the port waits its own way; the node is looked at first.
      if (CallerSequenceDeadline() != 0) {
        KeyDecoderTimeout(ThisVisit().line.keys);
        return;
      }
      count = NodeAddPollFds(fds, kMaxPolled);
      if (count > 0 && poll(fds, static_cast<nfds_t>(count), 0) > 0) {
        NodeHandlePoll(fds, count);
      }
      if (deadline > now) ThisVisit().line.port->Idle(static_cast<int>(deadline - now));
      return;
    }
    line_index = count;
    fds[count++] = {ThisVisit().line.port->PollFd(), POLLIN, 0};
  }
  int keyboard = ThisVisit().console.keyboard_gone ? -1 : ConsoleKeyboardFd();
  int keyboard_index = -1;
  if (keyboard >= 0) {
    keyboard_index = count;
    fds[count++] = {keyboard, POLLIN, 0};
  }
  int node_first = count;
  count += NodeAddPollFds(fds + count, kMaxPolled - count);
  for (int64_t timer : {KeyboardSequenceDeadline(), CallerSequenceDeadline()}) {
    if (timer != 0 && timer < deadline) deadline = timer;
  }
  int timeout = static_cast<int>(deadline > now ? deadline - now : 0);
  int ready = poll(fds, static_cast<nfds_t>(count), timeout);
  if (ready > 0) {
    NodeHandlePoll(fds + node_first, count - node_first);
    // The line's bytes go into the port (a hang-up shows there as a lost
    // carrier); the key decoder takes them when the door asks for a key.
    if (line_index >= 0 && fds[line_index].revents) ThisVisit().line.port->CharReady();
    if (keyboard_index >= 0 &&
        (fds[keyboard_index].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
      ReadKeyboard(keyboard);
    }
  }
  EndOverdueSequences(MonotonicMs());
}

void WaitForInput(int timeout_ms) {
  FlushOutput();
  Wait(MonotonicMs() + (timeout_ms > 0 ? timeout_ms : 0));
}

void WaitUntil(int64_t deadline) {
  do {
    Wait(deadline);
  } while (!CallerGone() && MonotonicMs() < deadline);
}

void WaitForKeyStep() {
  if (!Supervise()) WaitForInput(MsToNextSecond());
}

void FeedCallerByte(char byte) {
  KeyDecoderFeed(ThisVisit().line.keys, std::string_view(&byte, 1));
  if (KeyDecoderPending(ThisVisit().line.keys)) ThisVisit().line.sequence_since = MonotonicMs();
}

}  // namespace door_internal
