// State shared by the door layer's own files (not for the game modules).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/key_decoder.h"
#include "door/local_console.h"

enum class CallerCharset : uint8_t;

class SerialPort;

namespace door_internal {

// The visit's state, in named records reached through ThisVisit(): the
// caller's line, the visit's clock and the sysop's console. (The caller's
// details are `caller`, door/door.h; the sysop's screen is `screen`,
// door/local_console.h.)

// The caller's line and the keys decoded off it.
struct CallerLine {
  SerialPort* port = nullptr;  // nullptr when the visit is local
  bool from_test = false;      // installed by a test: not the door's to free
  KeyDecoder keys;             // the caller's keys, decoded as they come
  // The caller's terminal is UTF-8: every byte 80h-FFh sent is translated
  // from CP437, and UTF-8 keys come back as their CP437 byte.
  bool utf8 = false;
  // The rows the terminal reported at the start; 0 when it did not.
  int probe_rows = 0;
  // What an ANSI caller's terminal shows, drawn from the bytes sent to it
  // on the caller's own rows (the sysop's screen has 24 for the game), so
  // that the caller's screen can be given back whole after a chat.
  ScreenModel shown;
  AnsiState shown_ansi;
  // When the key decoder last got a byte that left a sequence unfinished
  // (monotonic milliseconds): its short wait counts from there, however
  // short the waits that follow are.
  int64_t sequence_since = 0;
};

// The caller's minutes and what a key wait watches.
struct VisitClock {
  int start_minute = 0;          // minute of the day the time limit was set
  int end_minute = 0;            // and the minute it runs out
  int idle_start = 0;            // second of the day the caller went idle
  int last_status_minute = -1;   // minute of the last redraw; -1: redraw now
  bool five_minute_warning_given = false;
  // A test port is in place: delays are counted, not slept.
  bool test_delays = false;
  long long test_delay_total_ms = 0;
};

// The sysop's side of the visit.
struct SysopConsole {
  bool sysop_keys = false;      // started by hand (-L): the Alt commands are taken
  bool painted = false;         // the local screen is painted onto the terminal
  bool keyboard_gone = false;   // the sysop's terminal went away
  bool in_chat = false;
  bool status_help = false;     // the status line shows the sysop's keys
  bool last_key_local = false;  // the last key came from the sysop's side
  // As the line's sequence_since, for the sysop's keyboard.
  int64_t sequence_since = 0;
};

struct VisitState {
  CallerLine line;
  VisitClock clock;
  SysopConsole console;
  // Lines since the last clear screen or page pause (a byte: it wraps as
  // the game's count always has).
  uint8_t line_count = 1;
  bool started = false;    // DoorStartup opened the visit
  bool shut_down = false;  // DoorShutdown has run
};
VisitState& ThisVisit();

// Sends bytes to the caller only (not to the local screen), translated for
// a UTF-8 terminal. Nothing when the visit is local.
void SendToCaller(std::string_view bytes);
// The bytes that draw rows 1 to `rows` of the model again on an ANSI
// caller's terminal, cleared first (CP437, for SendToCaller), leaving its
// cursor and colours where the model has them.
std::string CallerRedrawBytes(const ScreenModel& model, int rows);
// Moves the bytes the caller's line has into its key decoder, without waiting,
// until a key is decoded.
void TakeCallerBytes();
// Empties the caller's key decoder for a new line, in the character set
// found (or CP437 until it is).
void ResetCallerKeys();
// Finds out whether an ANSI caller's terminal is UTF-8, unless the command
// line said which (given; door/caller_terminal.cc).
void FindCallerCharset(CallerCharset given);

// Room for the descriptors a wait polls: the caller's line, the sysop's
// keyboard, the node's socket and its watchers.
constexpr int kMaxPolled = 16;

// The door's one wait (door/wait.cc). Blocks until the monotonic deadline
// (milliseconds) or until something comes: bytes on the caller's line
// (taken into the port), bytes from the sysop's keyboard (fed to the
// console's decoder), a watcher or a --who question on the node's socket
// (served). The short wait of either side's unfinished key sequence ends
// it too, the sequence then decoded as it stands. It returns at once when
// the caller is gone.
void Wait(int64_t deadline);
// Waits until the deadline has passed (input that comes meanwhile is kept)
// or the caller is gone.
void WaitUntil(int64_t deadline);
// Flushes the caller's output and paints the local screen, then waits up
// to timeout_ms for something to come.
void WaitForInput(int timeout_ms);
// One round of a wait for a key: the visit's supervision (carrier,
// inactivity, the five-minute warning, time up, the status line's minute)
// when one of them is due, else the wait up to the next second.
void WaitForKeyStep();
// Feeds one byte from the caller's line to the caller's key decoder,
// starting the short wait for the rest when it leaves a sequence unfinished.
void FeedCallerByte(char byte);
// Reads the sysop's key when one is waiting: -1 when none. Keys of the
// door's own terminal come first, then those of watchers on the node's
// socket; from_watcher (when given) tells which it was.
int NextLocalKey(bool* from_watcher = nullptr);
// A message on the local console only: drawn on the local screen, and
// written to standard error when the screen is not shown on a terminal.
void LocalMessage(std::string_view text);
// The caller is gone: a hang-up signal, a failed write or a lost carrier on
// the line, or the end of the sysop's keyboard.
bool CallerGone();

}  // namespace door_internal
