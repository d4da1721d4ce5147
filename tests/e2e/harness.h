// End-to-end harness: starts build/zelvina in a temporary game directory as
// a caller would reach it, sends keys, waits for text, reads the screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/temp_game_dir.h"

namespace e2e {

// Every limit of a wait for something that should happen (text shows, the
// door ends) is multiplied by ZELVINA_TEST_WAIT_SCALE, a whole number read
// once (1 when unset or not a number of 1 or more). scripts/check.sh sets it
// for the sanitized build, whose game starts and runs several times slower.
// A wait that checks something does NOT happen gets longer with it, which
// only makes the check stronger as long as what it guards is further off on
// the door's clock than the scaled wait.
int WaitScale();
int ScaledMs(int timeout_ms);

// A temporary game directory, removed at the end of the test; the test
// stays outside it, the game runs inside.
class GameDir : public TempGameDir {
 public:
  GameDir() : TempGameDir(kStayOutside, "e2e") {}
  // Copies the shipped game data (built from data/) into the directory.
  void InstallShippedData();
};

enum class Line {
  kPipe,       // caller on standard input and output through pipes
  kSocket,     // caller on a socket named by DOOR32.SYS (telnet)
  kPty,        // caller on a pseudo-terminal (standard input and output)
  kLocal,      // -L on a pseudo-terminal: the local screen is painted
};

struct DoorOptions {
  Line line = Line::kPipe;
  std::string alias = "Tester";
  std::string real_name = "Test Caller";
  int minutes = 60;
  bool ansi = true;
  // Arguments after the binary; empty means the drop file (or -L).
  std::vector<std::string> args;
  // Drop file written into the game directory before the start; empty
  // means a DOOR.SYS (or DOOR32.SYS for kSocket) made from the fields above.
  std::string drop_file_name;
  std::string drop_file_contents;
  // libfaketime start time such as "@2026-12-22 10:00:00"; empty: real time.
  // The clock then runs on from there and Door::SetClock moves it.
  std::string faketime;
  std::vector<std::string> env;  // extra NAME=value entries
  // kPty and kLocal: the rows of the pseudo-terminal's window (80 columns).
  int pty_rows = 25;
  // The game's own fixed pauses (after the news, the farewell's dots) take
  // their time. Off, the door runs them at zero (ZELVINA_PAUSE_SCALE=0): a
  // test that is about a pause sets it.
  bool game_pauses = false;
  // The caller's terminal answers the door's questions (the character-set
  // probe), which the door then waits for. Off (and game_pauses off), the
  // door waits for no answer (ZELVINA_ANSWER_SCALE=0), as a silent line's
  // would never come.
  bool terminal_answers = false;
  // A program the door runs under, with its arguments before the door's
  // (strace, say); empty: the door is run itself.
  std::vector<std::string> wrapper;
};

class Door {
 public:
  Door(GameDir& dir, DoorOptions options = {});
  ~Door();  // kills the process if it still runs

  // The caller's keys. For kSocket they go as they are: a test writes
  // telnet commands itself, and a key FFh as IAC IAC.
  void Send(std::string_view bytes);
  // Waits until text appears in the output after the mark; moves the mark
  // past it. False on timeout or when the door ended first.
  bool WaitFor(std::string_view text, int timeout_ms = 5000);
  // Everything received so far (telnet commands removed for kSocket).
  std::string Output() const;
  // The caller's line byte for byte as received (kSocket: telnet included).
  std::string RawOutput() const;
  // What the door wrote on its standard error (for kSocket also its
  // standard output): the local console's messages when the caller has the
  // line, the start-up errors of a DOOR32.SYS start.
  std::string LocalOutput();
  // Reads what the door writes for timeout_ms as it is, not scaled (less
  // when the door ends first): a pause between looks at the output.
  void Collect(int timeout_ms);
  // Reads what the door writes until something more comes on the line,
  // the door ends or timeout_ms (not scaled) pass: a wait for the next
  // output that returns as soon as there is some.
  void AwaitOutput(int timeout_ms);
  // Output after the mark, without moving it.
  std::string Pending() const;
  void Mark();  // sets the mark at the end of the output so far
  // Exit code, or -1 when the door did not end within the timeout (then it
  // is killed), or 128 + signal.
  int WaitExit(int timeout_ms = 5000);
  bool Running();
  // The door is asleep in the kernel, as its /proc entry says: in its wait
  // for a key, most often, when its output has stopped too. False while it
  // runs, once it ended, and while a wrapper that has not become the game
  // (strace, say) runs in its place.
  bool Asleep();
  // Reads what the door writes until it ends, or has written nothing for
  // two moments while asleep (it has done what the keys sent asked and
  // waits for more), or timeout_ms (scaled) pass.
  void WaitUntilIdle(int timeout_ms);
  // Closes the caller's side of the line (a hang-up).
  void Hangup();
  void Signal(int signal_number);
  // Moves the door's clock (started with DoorOptions::faketime) to a new
  // libfaketime time such as "@2026-12-22 10:03:00"; it runs on from there.
  void SetClock(const std::string& faketime);
  // kPty and kLocal: the pseudo-terminal is in raw mode now (no echo, no
  // line editing, no signal keys, no output processing).
  bool LineInRawMode();
  int pid() const { return pid_; }

  // kLocal only: the painted screen read back, one row (1-25) as CP437
  // bytes, 80 characters.
  std::string ScreenRow(int row);
  // kLocal only: the attribute of one painted cell (1-based).
  uint8_t ScreenAttribute(int column, int row);

 private:
  void Pump(int timeout_ms);
  void Drain();  // reads what is there without waiting
  GameDir& dir_;
  DoorOptions options_;
  int pid_ = -1;
  int to_door_ = -1;
  int from_door_ = -1;
  std::string output_;
  size_t mark_ = 0;
  bool exited_ = false;
  int exit_code_ = -1;
  struct Private;
  Private* private_ = nullptr;
};

// Drop-file texts with CR LF lines. kSocket doors find their socket on
// descriptor 5, which Door32Sys names on line 2.
std::string DoorSys(const std::string& alias, const std::string& real_name,
                    int minutes, bool ansi, int com_port = 1);
std::string Door32Sys(int comm_type, int socket, const std::string& alias,
                      const std::string& real_name, int minutes, bool ansi);

// A CP437 terminal's bytes as UTF-8 for an emulator: ASCII and the control
// bytes as they are, 80h-FFh as the PC's glyphs (as a BBS client draws
// them).
std::string Cp437TerminalText(std::string_view bytes);

// Runs the sysop's zeldata in the game directory with arguments (shell
// words): its exit code (-1 when it did not exit), and what it wrote on
// standard output and standard error together.
int RunZeldata(const GameDir& dir, const std::string& arguments, std::string& output);
// Debian's libfaketime for LD_PRELOAD ("" when it is not installed).
std::string FakeTimeLibrary();
// Runs a shell command line: its exit code (-1 when it did not exit), and
// what it wrote on standard output.
int RunCommand(const std::string& command, std::string& output);

}  // namespace e2e
