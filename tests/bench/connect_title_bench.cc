// What a caller on a telnet line waits for: from the door's start on a
// DOOR32.SYS socket (real TCP over loopback, so Nagle's algorithm and the
// delayed ACK play their part) to the title's "[Press Any Key]" on the
// caller's side. Once with a terminal that answers the door's question
// about its character set (a UTF-8 terminal), once with `-c cp437` on the
// command line, which asks nothing: the answering terminal should see the
// title within a few milliseconds more.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/temp_game_dir.h"

namespace {

constexpr int kDoorSocketFd = 5;

// A DOOR32.SYS naming a telnet socket on descriptor 5, an ANSI caller.
std::string Door32Sys() {
  std::string text;
  for (const char* line : {"2", "5", "38400", "Bench BBS", "7", "Bench Caller", "Bencher",
                           "100", "60", "1", "1"}) {
    text += std::string(line) + "\r\n";
  }
  return text;
}

// The game directory with the shipped data, made once for every run.
const TempGameDir& GameDir() {
  static TempGameDir dir(TempGameDir::kStayOutside, "bench-title");
  static bool filled = false;
  if (!filled) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(ZELVINA_BUILD_DIR) / "gamedata", ignored)) {
      std::filesystem::copy_file(entry.path(), dir.File(entry.path().filename()),
                                 std::filesystem::copy_options::overwrite_existing, ignored);
    }
    dir.Write("door32.sys", Door32Sys());
    filled = true;
  }
  return dir;
}

// A connected pair of TCP sockets on loopback: the door's end and the
// caller's. False when loopback TCP cannot be had.
bool TcpPair(int& door_end, int& caller_end) {
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return false;
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bool ok = bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            listen(listener, 1) == 0 &&
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  caller_end = ok ? socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
  ok = caller_end >= 0 &&
       connect(caller_end, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  door_end = ok ? accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
  close(listener);
  return door_end >= 0;
}

// The visible text of what came so far, escape sequences left out.
void AppendVisible(std::string_view bytes, int& state, std::string& visible) {
  for (char c : bytes) {
    if (state == 0 && c == '\x1b') {
      state = 1;
    } else if (state == 1) {
      state = c == '[' ? 2 : 0;
    } else if (state == 2) {
      if (c >= 0x40 && c <= 0x7E) state = 0;
    } else {
      visible += c;
    }
  }
}

// Starts the door, plays the caller's terminal up to the title and gives
// the milliseconds that took; -1 when the title did not come.
double ConnectToTitle(bool answering) {
  const TempGameDir& dir = GameDir();
  int door_end = -1, caller_end = -1;
  if (!TcpPair(door_end, caller_end)) return -1;
  std::string binary = std::string(ZELVINA_BUILD_DIR) + "/zelvina";
  std::vector<std::string> args = {binary, "door32.sys"};
  if (!answering) args.insert(args.end(), {"-c", "cp437"});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    // dup2 clears close-on-exec; so must a socket that has the number already.
    if (door_end == kDoorSocketFd) {
      fcntl(door_end, F_SETFD, 0);
    } else {
      dup2(door_end, kDoorSocketFd);
    }
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  close(door_end);
  // The terminal: a UTF-8 one of 80 x 25 reports the probe's character one
  // column wide, then the bottom corner.
  static const char* const kAnswers[] = {"\x1b[1;1R", "\x1b[1;2R", "\x1b[25;80R"};
  std::string visible;
  std::string line;
  int state = 0;
  int reports = 0;
  double elapsed = -1;
  for (;;) {
    pollfd ready = {caller_end, POLLIN, 0};
    if (poll(&ready, 1, 5000) <= 0) break;
    char buffer[8192];
    ssize_t n = read(caller_end, buffer, sizeof buffer);
    if (n <= 0) break;
    std::string_view got(buffer, static_cast<size_t>(n));
    line.append(got);
    for (size_t at; answering && (at = line.find("\x1b[6n")) != std::string::npos;) {
      line.erase(0, at + 4);
      std::string answer = kAnswers[std::min(reports++, 2)];
      if (write(caller_end, answer.data(), answer.size()) < 0) break;
    }
    AppendVisible(got, state, visible);
    if (visible.find("[Press Any Key]") != std::string::npos) {
      timespec now;
      clock_gettime(CLOCK_MONOTONIC, &now);
      elapsed = (now.tv_sec - start.tv_sec) * 1e3 + (now.tv_nsec - start.tv_nsec) / 1e6;
      break;
    }
  }
  kill(pid, SIGKILL);
  int status;
  waitpid(pid, &status, 0);
  close(caller_end);
  return elapsed;
}

void BM_ConnectToTitle(benchmark::State& state) {
  bool answering = state.range(0) == 1;
  for (auto _ : state) {
    double ms = ConnectToTitle(answering);
    if (ms < 0) {
      state.SkipWithError("the title did not come");
      return;
    }
    state.SetIterationTime(ms / 1e3);
  }
  state.SetLabel(answering ? "answering terminal" : "-c cp437");
}
BENCHMARK(BM_ConnectToTitle)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
