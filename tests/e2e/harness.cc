// The end-to-end harness: the real game binary in a temporary game
// directory, reached through a pipe, a DOOR32.SYS socket, a pseudo-terminal
// or -L on a pseudo-terminal. Everything runs in the test's own thread: the
// door's output is read by Pump, which blocks in poll only while a test
// waits.
#include "tests/e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "door/cp437.h"
#include "tests/e2e/harness_screen.h"

// The constructor copies this environment and edits the copy, so what a test sets for one door
// never changes the test program's own environment.
extern char** environ;

namespace e2e {

namespace {

// The descriptor number the door finds its DOOR32.SYS socket on.
constexpr int kDoorSocketFd = 5;

// Deadlines are taken from the steady clock, so a change of the wall clock neither shortens nor
// stretches a wait.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A short write goes on with the bytes left, and one interrupted by a signal is repeated. Any
// other failure drops the rest without a report: a door that is gone then shows in the wait that
// follows, not here.
void WriteAllTo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

// The first path that can be read wins. An empty result means that none of the three is there,
// which a test can ask before it relies on a faked clock.
std::string FakeTimeLibrary() {
  for (const char* path :
       {"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
        "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
        "/usr/lib/faketime/libfaketime.so.1"}) {
    if (access(path, R_OK) == 0) return path;
  }
  return "";
}

// --- GameDir ---

void GameDir::InstallShippedData() {
  std::filesystem::path data = std::filesystem::path(ZELVINA_BUILD_DIR) / "gamedata";
  // Errors are swallowed on purpose of this one object: without the build's gamedata directory the
  // loop has no entries and nothing is copied. Files of the same name are overwritten, so a test
  // installs the shipped data first and writes its own files after.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(data, ignored)) {
    std::filesystem::copy_file(entry.path(), path() / entry.path().filename(),
                               std::filesystem::copy_options::overwrite_existing,
                               ignored);
  }
}

// The arguments reach the shell unquoted, so they can hold several words or quotes of their own.
// The tool runs inside the game directory, and its error output is joined to the captured text. If
// the cd fails, the tool is not started and the status is the shell's.
int RunZeldata(const GameDir& dir, const std::string& arguments, std::string& output) {
  return RunCommand("cd '" + dir.path() + "' && '" ZELVINA_BUILD_DIR "/tools/zeldata' " +
                        arguments + " 2>&1",
                    output);
}

// Gives the exit status of the shell that ran the command, so a command not found is 127. The
// result is -1 when the pipe cannot be opened, in which case output keeps its old contents, or
// when the shell itself ends by a signal.
int RunCommand(const std::string& command, std::string& output) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  output.clear();
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// --- Door ---

struct Door::Private {
  int error_fd = -1;          // the door's standard error (and stdout for kSocket)
  std::string local_output;   // what came on it
  std::string raw;            // the caller's line as received (kSocket: with telnet)
  int telnet_state = 0;       // 0 data, 1 after IAC, 2 option byte, 3 sub, 4 sub IAC
  std::unique_ptr<PaintedScreen> painted;  // kLocal: the sysop's terminal
  std::string clock_file;     // libfaketime's timestamp file, when faked
  bool pty = false;
};

Door::Door(GameDir& dir, DoorOptions options)
    : dir_(dir), options_(std::move(options)), private_(new Private) {
  // With no arguments given, the door gets -L or the name of a drop file made here. Arguments
  // given by the test are passed as they stand, and a drop file is then written only if the test
  // names one.
  std::vector<std::string> args = options_.args;
  if (args.empty()) {
    if (options_.line == Line::kLocal) {
      args.push_back("-L");
    } else {
      std::string name = options_.drop_file_name;
      std::string contents = options_.drop_file_contents;
      if (name.empty()) {
        name = options_.line == Line::kSocket ? "door32.sys" : "door.sys";
      }
      if (contents.empty()) {
        contents = options_.line == Line::kSocket
                       ? Door32Sys(2, kDoorSocketFd, options_.alias,
                                   options_.real_name, options_.minutes,
                                   options_.ansi)
                       : DoorSys(options_.alias, options_.real_name,
                                 options_.minutes, options_.ansi);
      }
      // The file has to be in place before the fork, since the door may read it as soon as it
      // starts.
      dir_.Write(name, contents);
      args.push_back(name);
    }
  } else if (!options_.drop_file_name.empty()) {
    dir_.Write(options_.drop_file_name, options_.drop_file_contents);
  }

  int errors[2];
  // Close-on-exec matters on these descriptors: a second door started by the same test would
  // otherwise inherit this one's ends, and a pipe whose writing end is still held somewhere never
  // reports its end. The dup2 calls in the child make copies without the flag.
  if (pipe2(errors, O_CLOEXEC) != 0) return;
  int child_in = -1, child_out = -1, door_socket = -1;
  bool pty = options_.line == Line::kPty || options_.line == Line::kLocal;
  private_->pty = pty;
  if (pty) {
    int master = -1, slave = -1;
    struct winsize size = {static_cast<unsigned short>(options_.pty_rows), 80, 0, 0};
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return;
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    // One master descriptor serves both directions, as the socket does below. Code that closes the
    // two ends must therefore compare them first, or it would close the same number twice.
    to_door_ = master;
    from_door_ = master;
    child_in = child_out = slave;
  } else if (options_.line == Line::kSocket) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
    to_door_ = from_door_ = pair[0];
    door_socket = pair[1];
    child_in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    // On a socket the caller's bytes do not pass through standard output, so that joins standard
    // error and ends up in local_output.
    child_out = errors[1];
  } else {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    to_door_ = in[1];
    from_door_ = out[0];
    child_in = in[0];
    child_out = out[1];
  }

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  if (!options_.faketime.empty()) {
    // The time comes from a file that SetClock rewrites; libfaketime reads
    // it at every clock call. The monotonic clock stays real, so the door's
    // poll timeouts keep their length.
    private_->clock_file = dir_.path() + "-faketime";
    std::ofstream(private_->clock_file) << options_.faketime << "\n";
    env.push_back("LD_PRELOAD=" + FakeTimeLibrary());
    env.push_back("FAKETIME_TIMESTAMP_FILE=" + private_->clock_file);
    env.push_back("FAKETIME_DONT_FAKE_MONOTONIC=1");
    env.push_back("FAKETIME_NO_CACHE=1");
  }
  // The game's fixed pauses are skipped unless the test is about them, and
  // so is the wait for a terminal's answers unless it gives them.
  std::erase_if(env, [](const std::string& have) {
    // Inherited values go whatever the options say, so a test does not depend on the shell it was
    // started from.
    return have.rfind("ZELVINA_PAUSE_SCALE=", 0) == 0 ||
           have.rfind("ZELVINA_ANSWER_SCALE=", 0) == 0;
  });
  if (!options_.game_pauses) env.push_back("ZELVINA_PAUSE_SCALE=0");
  if (!options_.game_pauses && !options_.terminal_answers) {
    env.push_back("ZELVINA_ANSWER_SCALE=0");
  }
  if (options_.line == Line::kLocal) {
    // The painter then sends UTF-8 glyphs, which the screen reader expects.
    env.push_back("LC_ALL=C.UTF-8");
    private_->painted = std::make_unique<PaintedScreen>(true);
  }
  // A test's own NAME=value takes the place of the one inherited: the
  // program would find the first of two (SHELL, say) otherwise.
  for (const std::string& e : options_.env) {
    // The '=' is kept in the prefix, so an entry "TERM=x" replaces "TERM=..." but leaves
    // "TERMINFO=..." alone. Each entry needs its '=': without one npos + 1 wraps to 0, and the
    // empty prefix would match every variable. As this loop runs last, a test can also override
    // the settings made above.
    std::string name = e.substr(0, e.find('=') + 1);
    std::erase_if(env, [&](const std::string& have) { return have.rfind(name, 0) == 0; });
    env.push_back(e);
  }
  std::vector<char*> envp;
  // These pointers, like those in argv, point into the strings themselves, so env, args and the
  // wrapper must not change between here and the execve.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string binary = ZELVINA_BINARY;
  std::vector<char*> argv;
  // A wrapper comes first and gets the game's path and arguments as its own last arguments.
  // Because execve does not search PATH, its first word must be a path.
  for (std::string& w : options_.wrapper) argv.push_back(w.data());
  argv.push_back(binary.data());
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_ = fork();
  if (pid_ == 0) {
    if (pty) {
      // Only a session leader can take a controlling terminal, so setsid has to come before the
      // ioctl. With that terminal the door gets a real hang-up when the master side is closed.
      setsid();
      ioctl(child_in, TIOCSCTTY, 0);
    }
    dup2(child_in, 0);
    dup2(child_out, 1);
    dup2(errors[1], 2);
    if (door_socket >= 0) dup2(door_socket, kDoorSocketFd);  // clears CLOEXEC
    // An ignored signal stays ignored across execve, so the door is given the default action
    // whatever the test program has set.
    signal(SIGPIPE, SIG_DFL);
    // The change of directory comes before the execve, so a relative program path would be looked
    // up from the game directory. Exit code 126 means that the directory could not be entered, 127
    // that the program could not be started. _exit keeps the child from running the test's exit
    // handlers or flushing its buffers a second time.
    if (chdir(dir_.path().c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // The parent keeps only its own ends.
  close(errors[1]);
  private_->error_fd = errors[0];
  if (child_in >= 0) close(child_in);
  // For a socket child_out is errors[1], closed above, and for a pseudo-terminal it is child_in.
  // Closing it again could hit a descriptor opened since under the same number.
  if (child_out >= 0 && child_out != child_in && child_out != errors[1]) {
    close(child_out);
  }
  if (door_socket >= 0) close(door_socket);
}

Door::~Door() {
  // A door still running is killed and reaped, so a test that fails halfway leaves neither a
  // process nor a zombie behind.
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    int status;
    waitpid(pid_, &status, 0);
  }
  if (to_door_ >= 0) close(to_door_);
  if (from_door_ >= 0 && from_door_ != to_door_) close(from_door_);
  if (private_->error_fd >= 0) close(private_->error_fd);
  if (!private_->clock_file.empty()) unlink(private_->clock_file.c_str());
  delete private_;
}

void Door::Send(std::string_view bytes) {
  if (to_door_ >= 0) WriteAllTo(to_door_, bytes);
}

// Waits up to timeout_ms for either stream, then does at most one read from each that is ready. A
// long output thus needs several calls, which is why the callers loop. Output is stored in full,
// and the searching is left to WaitFor.
void Door::Pump(int timeout_ms) {
  struct pollfd fds[2];
  int count = 0;
  int line_index = -1, error_index = -1;
  if (from_door_ >= 0) {
    line_index = count;
    fds[count++] = {from_door_, POLLIN, 0};
  }
  if (private_->error_fd >= 0) {
    error_index = count;
    fds[count++] = {private_->error_fd, POLLIN, 0};
  }
  if (count == 0) {
    // With both streams closed there is nothing to poll, so this sleeps briefly. It keeps a
    // caller's loop from spinning while the door is still ending, and the cap of 20 ms lets that
    // caller notice the exit soon.
    if (timeout_ms > 0) poll(nullptr, 0, timeout_ms > 20 ? 20 : timeout_ms);
    return;
  }
  if (poll(fds, static_cast<nfds_t>(count), timeout_ms) <= 0) return;
  char buffer[65536];
  // Any event counts, not just POLLIN: a hang-up with no data must reach the read too, because its
  // result is what marks the stream as closed.
  if (line_index >= 0 && fds[line_index].revents) {
    ssize_t n = read(from_door_, buffer, sizeof buffer);
    if (n > 0) {
      std::string_view got(buffer, static_cast<size_t>(n));
      private_->raw.append(got);
      if (options_.line == Line::kSocket) {
        // Telnet commands out, IAC IAC back to one FFh.
        for (char ch : got) {
          uint8_t c = static_cast<uint8_t>(ch);
          // The state lives in private_ because a command can be split between two reads. FF FD 01
          // goes through states 1 and 2 and back to 0 with nothing kept, while FF FA starts a
          // subnegotiation that is dropped up to FF F0. Inside it FF FF returns to state 3, so a
          // doubled FF does not end it.
          int& state = private_->telnet_state;
          if (state == 0) {
            if (c == 0xFF) state = 1; else output_.push_back(ch);
          } else if (state == 1) {
            if (c == 0xFF) { output_.push_back(ch); state = 0; }
            else if (c >= 0xFB) state = 2;
            else if (c == 0xFA) state = 3;
            else state = 0;
          } else if (state == 2) {
            state = 0;
          } else if (state == 3) {
            if (c == 0xFF) state = 4;
          } else {
            state = c == 0xF0 ? 0 : 3;
          }
        }
      } else {
        output_.append(got);
        if (private_->painted) private_->painted->Feed(got);
      }
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      // The door closed its side (or the pseudo-terminal hung up).
      if (from_door_ != to_door_) close(from_door_);
      from_door_ = -1;
    }
  }
  if (error_index >= 0 && fds[error_index].revents) {
    ssize_t n = read(private_->error_fd, buffer, sizeof buffer);
    if (n > 0) {
      private_->local_output.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      close(private_->error_fd);
      private_->error_fd = -1;
    }
  }
}

// Reaps the door when it has ended, and so is the place where exited_ and the exit code are set.
// The process can be reaped once only, hence the early return. Death by a signal is told as a
// shell does: SIGKILL, 9, gives 137.
bool Door::Running() {
  if (exited_ || pid_ <= 0) return false;
  int status = 0;
  pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done == pid_) {
    exited_ = true;
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status)
                                   : 128 + WTERMSIG(status);
    return false;
  }
  return true;
}

int WaitScale() {
  static const int scale = [] {
    const char* text = getenv("ZELVINA_TEST_WAIT_SCALE");
    long value = text ? strtol(text, nullptr, 10) : 1;
    // The variable is read once. "3" triples the waits, while unset, "0", "abc" and "500" all give
    // 1.
    return value >= 1 && value <= 100 ? static_cast<int>(value) : 1;
  }();
  return scale;
}

int ScaledMs(int timeout_ms) { return timeout_ms * WaitScale(); }

// Searches from mark_ and, on success, moves it just behind the match, so the next wait cannot
// find the same text again. If "[Sewers]" is found at 10, mark_ becomes 18. On failure mark_
// stays, and Pending shows all that came since the last match.
bool Door::WaitFor(std::string_view text, int timeout_ms) {
  int64_t end = NowMs() + ScaledMs(timeout_ms);
  for (;;) {
    size_t found = output_.find(text, mark_);
    if (found != std::string::npos) {
      mark_ = found + text.size();
      return true;
    }
    int64_t left = end - NowMs();
    if (left <= 0) return false;
    if (Running()) {
      // Slices of at most 50 ms let the loop notice an exit even when no stream reports anything.
      Pump(static_cast<int>(left > 50 ? 50 : left));
      continue;
    }
    // The door ended: read what it wrote before, then look once more.
    size_t before = output_.size();
    Pump(10);
    // One read may not take everything the door left behind, so the loop goes round again until a
    // read adds nothing.
    if (output_.size() == before) {
      found = output_.find(text, mark_);
      if (found == std::string::npos) return false;
      mark_ = found + text.size();
      return true;
    }
  }
}

std::string Door::Output() const { return output_; }

std::string Door::Pending() const {
  return mark_ < output_.size() ? output_.substr(mark_) : "";
}

void Door::Mark() { mark_ = output_.size(); }

// Reads for the whole time given, unless the door ends, and leaves mark_ alone. The timeout is not
// scaled here, so a caller that wants it scaled passes ScaledMs.
void Door::Collect(int timeout_ms) {
  int64_t end = NowMs() + timeout_ms;
  for (;;) {
    int64_t left = end - NowMs();
    if (left <= 0) return;
    if (!Running()) {
      Drain();  // what it wrote before it ended
      return;
    }
    Pump(static_cast<int>(left > 50 ? 50 : left));
  }
}

bool Door::Asleep() {
  if (!Running()) return false;
  // A wrapper such as setpriv becomes the game; one such as strace stays.
  std::error_code error;
  const std::filesystem::path proc = "/proc/" + std::to_string(pid_);
  // Between fork and execve the process still runs the test's own program, so this comparison also
  // keeps a door that has not started from counting as asleep.
  if (!std::filesystem::equivalent(proc / "exe", ZELVINA_BINARY, error) || error) return false;
  std::ifstream file("/proc/" + std::to_string(pid_) + "/stat");
  std::string stat;
  std::getline(file, stat);
  // "pid (name) S ...": the state follows the last parenthesis.
  size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
}

// Idle means two rounds in a row without new output and a sleeping process. The first round never
// counts, as seen starts at a size no output has, so it takes three rounds, about 60 ms unscaled.
// Under a wrapper that stays, Asleep is false and the wait lasts its full timeout.
void Door::WaitUntilIdle(int timeout_ms) {
  int64_t end = NowMs() + ScaledMs(timeout_ms);
  size_t seen = std::string::npos;
  for (int quiet = 0; Running() && NowMs() < end;) {
    Collect(ScaledMs(20));
    quiet = output_.size() == seen ? quiet + 1 : 0;
    seen = output_.size();
    if (quiet >= 2 && Asleep()) return;
  }
}

// Unlike Collect, this returns at the first new output on the caller's line. Text on standard
// error does not end the wait.
void Door::AwaitOutput(int timeout_ms) {
  const size_t before = output_.size();
  int64_t end = NowMs() + timeout_ms;
  while (output_.size() == before) {
    int64_t left = end - NowMs();
    if (left <= 0) return;
    if (!Running()) {
      Drain();
      return;
    }
    Pump(static_cast<int>(left > 50 ? 50 : left));
  }
}

// Keeps reading while it waits, because a door blocked on a full pipe would never exit. A door
// that outlasts the timeout is killed and gives -1, which no real exit code can be.
int Door::WaitExit(int timeout_ms) {
  int64_t end = NowMs() + ScaledMs(timeout_ms);
  while (Running()) {
    int64_t left = end - NowMs();
    if (left <= 0) {
      kill(pid_, SIGKILL);
      int status;
      waitpid(pid_, &status, 0);
      exited_ = true;
      exit_code_ = -1;
      return -1;
    }
    Pump(static_cast<int>(left > 20 ? 20 : left));
  }
  // Collect what the door wrote before it ended.
  for (int i = 0; i < 100 && (from_door_ >= 0 || private_->error_fd >= 0); ++i) {
    size_t before = output_.size() + private_->local_output.size();
    Pump(10);
    if (output_.size() + private_->local_output.size() == before) break;
  }
  return exit_code_;
}

// The caller's line goes, but standard error stays open, so LocalOutput and WaitExit still get
// what the door says about the loss. Text already in output_ is kept; what had not been read yet
// is lost.
void Door::Hangup() {
  if (options_.line == Line::kSocket && to_door_ >= 0) {
    shutdown(to_door_, SHUT_RDWR);
  }
  if (to_door_ >= 0) close(to_door_);
  if (from_door_ >= 0 && from_door_ != to_door_) close(from_door_);
  to_door_ = -1;
  from_door_ = -1;
}

void Door::Signal(int signal_number) {
  // Once the door is reaped its number may belong to another process, so no signal is sent then.
  if (pid_ > 0 && !exited_) kill(pid_, signal_number);
}

void Door::Drain() {
  for (int i = 0; i < 1000; ++i) {
    size_t before = output_.size() + private_->local_output.size();
    Pump(0);
    if (output_.size() + private_->local_output.size() == before) return;
  }
}

void Door::SetClock(const std::string& faketime) {
  if (private_->clock_file.empty()) return;
  std::ofstream(private_->clock_file, std::ios::trunc) << faketime << "\n";
}

bool Door::LineInRawMode() {
  struct termios mode;
  // Asking the master side gives the settings the door made on its terminal, as both sides share
  // them. After Hangup there is no line left to ask and the answer is false.
  if (!private_->pty || to_door_ < 0 || tcgetattr(to_door_, &mode) != 0) {
    return false;
  }
  // Raw here means that all three input flags and output processing are off; a single one left on
  // gives false.
  return (mode.c_lflag & (ICANON | ECHO | ISIG)) == 0 && (mode.c_oflag & OPOST) == 0;
}

std::string Door::ScreenRow(int row) {
  // What has already arrived is fed to the painter first, so the row is current. Without -L there
  // is no painted screen and the row is empty.
  Drain();
  return private_->painted ? private_->painted->Row(row) : "";
}

uint8_t Door::ScreenAttribute(int column, int row) {
  Drain();
  return private_->painted ? private_->painted->Attribute(column, row) : 0;
}

std::string Door::LocalOutput() {
  Drain();
  return private_->local_output;
}

std::string Door::RawOutput() const { return private_->raw; }

// --- Drop files ---

std::string Cp437TerminalText(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    auto b = static_cast<uint8_t>(c);
    // Control bytes stay single, so escape sequences pass unchanged. A byte such as DC, the lower
    // half block, becomes the three bytes of its UTF-8 form.
    if (b < 0x80) {
      text.push_back(c);
    } else {
      AppendUtf8(text, Cp437ToUnicode(b));
    }
  }
  return text;
}

std::string DoorSys(const std::string& alias, const std::string& real_name,
                    int minutes, bool ansi, int com_port) {
  // The 36 lines up to the alias, as a BBS writes them; line 14 is the
  // caller's password, which the door must never show.
  const std::vector<std::string> lines = {
      "COM" + std::to_string(com_port) + ":", "38400", "8", "1", "N", "Y", "Y",
      "Y", "Y", real_name, "Testville", "555-0100", "555-0101", "SECRET", "100",
      "1", "12/21/26", std::to_string(minutes * 60), std::to_string(minutes),
      ansi ? "GR" : "NG", "24", "N", "1,2,3", "1", "12/31/99", "1", "Y", "0",
      "0", "0", "9999", "12/20/26", "C:\\BBS", "C:\\BBS\\FILES", "Sysop",
      alias};
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string Door32Sys(int comm_type, int socket, const std::string& alias,
                      const std::string& real_name, int minutes, bool ansi) {
  std::string text;
  // These 11 lines are also read by position. The second must match the descriptor the constructor
  // puts the socket on, and the real name comes before the alias.
  for (const std::string& line :
       {std::to_string(comm_type), std::to_string(socket), std::string("38400"),
        std::string("Test BBS 1.0"), std::string("7"), real_name, alias,
        std::string("100"), std::to_string(minutes),
        std::string(ansi ? "1" : "0"), std::string("1")}) {
    text += line + "\r\n";
  }
  return text;
}

}  // namespace e2e
