#include "tests/e2e/harness_mailer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace e2e {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

namespace {

// binkd's own session password of the two test boards. Both sides know
// it, so each session is a protected one and lands in the inbound.
constexpr char kSessionPassword[] = "loop-Zq7p";
// Limits for a machine under heavy load; a session on loopback takes
// milliseconds.
constexpr int kStartLimitMs = 60000;
constexpr int kSessionLimitMs = 120000;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

size_t FileSize(const std::string& path) {
  std::error_code ignored;
  auto size = std::filesystem::file_size(path, ignored);
  return ignored ? 0 : static_cast<size_t>(size);
}

// A short pause between two looks at a log: the wait itself is bounded by
// the caller's limit, this only keeps the loop from spinning.
void PauseBriefly() { poll(nullptr, 0, 20); }

// Whether pid has ended (reaped here); its status in *status.
bool Ended(int pid, int* status) { return waitpid(pid, status, WNOHANG) == pid; }

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Starts argv in its own process group in dir, standard input /dev/null and
// standard output and error on out_fd.
int Spawn(const std::vector<std::string>& argv, const std::string& dir, int out_fd) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, 0);
    dup2(out_fd, 1);
    dup2(out_fd, 2);
    signal(SIGPIPE, SIG_DFL);
    if (chdir(dir.c_str()) != 0) _exit(126);
    execv(args[0], args.data());
    _exit(127);
  }
  // Here too, so that a kill of the group right after the start reaches it.
  if (pid > 0) setpgid(pid, pid);
  return pid;
}

// Kills the process group of pid (the program and what it forked) and
// reaps pid.
void KillGroup(int pid) {
  kill(-pid, SIGKILL);
  int status;
  waitpid(pid, &status, 0);
}

// A port of 127.0.0.1 nobody listens on at this moment.
int FreeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(fd);
  return port;
}

// Waits until the log holds text after offset; false when the limit passes
// or the watched process ends first without it (then reaped: *watch_pid
// becomes -1).
bool WaitForLogLine(const std::string& log, size_t offset, const std::string& text,
                    int* watch_pid, int limit_ms, int* exit_code = nullptr) {
  int64_t end = NowMs() + limit_ms;
  for (;;) {
    std::string bytes = ReadAll(log);
    if (bytes.size() > offset && bytes.find(text, offset) != std::string::npos) return true;
    int status = 0;
    if (*watch_pid > 0 && Ended(*watch_pid, &status)) {
      *watch_pid = -1;
      if (exit_code) *exit_code = ExitCodeOf(status);
      bytes = ReadAll(log);
      return bytes.size() > offset && bytes.find(text, offset) != std::string::npos;
    }
    if (NowMs() >= end) return false;
    PauseBriefly();
  }
}

// Whether the log's first line after offset that holds `start` says the
// session ended OK ("done (to 1:250/11@fidonet, OK, S: 1/2 ...").
bool LoggedOk(const std::string& log, size_t offset, const std::string& start) {
  size_t at = log.find(start, offset);
  if (at == std::string::npos) return false;
  size_t end = log.find('\n', at);
  return log.substr(at, end == std::string::npos ? end : end - at).find(", OK") != std::string::npos;
}

// A binkd.conf for self, calling itself self_address, that knows peer with
// the session password ("-": none).
std::string ConfigText(const Mailer& self, const std::string& self_address,
                       const std::string& listen, const Mailer& peer,
                       const std::string& peer_host, const std::string& password) {
  return BinkdConfigText(self, self_address, listen, self.Log(), self.root + "/binkd.pid",
                         {{peer.address, peer_host, password}});
}

}  // namespace

std::string BinkdConfigText(const Mailer& spool, const std::string& address,
                            const std::string& listen, const std::string& log,
                            const std::string& pid_file, const std::vector<BinkdNode>& nodes) {
  std::string text;
  text += "log " + log + "\n";
  text += "loglevel 6\nconlog 0\n";
  text += "pid-file " + pid_file + "\n";
  text += "domain fidonet " + spool.Outbound() + " 1\n";
  text += "address " + address + "@fidonet\n";
  text += "sysname \"Zelvina test board " + spool.address + "\"\n";
  text += "sysop \"Test Sysop\"\nlocation \"Loopback\"\nnodeinfo 115200,TCP,BINKP\n";
  if (!listen.empty()) text += "listen " + listen + "\n";
  text += "inbound " + spool.Inbound() + "\n";
  text += "inbound-nonsecure " + spool.UnprotectedInbound() + "\n";
  // Files being received wait here, so the inbound holds whole files only.
  text += "temp-inbound " + spool.root + "/partial\n";
  for (const BinkdNode& node : nodes)
    text += "node " + node.address + "@fidonet " + node.host + " " + node.password + "\n";
  return text + spool.extra_config;
}

void MakeSpool(const Mailer& spool) {
  std::error_code ignored;
  for (const std::string& dir : {spool.Outbound(), spool.Inbound(), spool.UnprotectedInbound(),
                                 spool.root + "/partial"}) {
    std::filesystem::create_directories(dir, ignored);
  }
}

ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& dir,
                      int timeout_ms) {
  ProgramRun run;
  int out[2];
  if (argv.empty() || pipe2(out, O_CLOEXEC) != 0) return run;
  int pid = Spawn(argv, dir, out[1]);
  close(out[1]);
  if (pid < 0) {
    close(out[0]);
    return run;
  }
  int64_t end = NowMs() + timeout_ms;
  bool timed_out = false;
  char buffer[65536];
  for (;;) {
    int64_t left = end - NowMs();
    if (left <= 0) {
      timed_out = true;
      break;
    }
    pollfd p = {out[0], POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    run.output.append(buffer, static_cast<size_t>(n));
  }
  close(out[0]);
  if (timed_out) {
    KillGroup(pid);
    run.output += "\n[killed after " + std::to_string(timeout_ms) + " ms]\n";
    return run;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.exit_code = ExitCodeOf(status);
  return run;
}

std::string BinkdBinary() {
  for (const char* path : {"/usr/sbin/binkd", "/usr/bin/binkd", "/usr/local/sbin/binkd"}) {
    if (access(path, X_OK) == 0) return path;
  }
  return "";
}

std::string FlowFileName(const std::string& address) {
  unsigned zone = 0, net = 0, node = 0;
  if (std::sscanf(address.c_str(), "%u:%u/%u", &zone, &net, &node) != 3) return "";
  char name[32];
  std::snprintf(name, sizeof name, "%04x%04x.flo", net & 0xFFFF, node & 0xFFFF);
  return name;
}

LoopbackMailers::LoopbackMailers() {
  char pattern[] = "/tmp/zelvina-binkd-XXXXXX";
  if (mkdtemp(pattern)) root_ = pattern;
  // Net 250 and nodes 11 and 12: hex digits that are letters, so a flow
  // file named in decimal or upper case is never found by the mailer.
  a_.address = "1:250/11";
  a_.root = root_ + "/a";
  b_.address = "1:250/12";
  b_.root = root_ + "/b";
  MakeSpool(a_);
  MakeSpool(b_);
}

LoopbackMailers::~LoopbackMailers() {
  StopServer();
  std::error_code ignored;
  if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
}

bool LoopbackMailers::WriteConfig(const std::string& path, const std::string& text,
                                  std::string* error) {
  std::ofstream(path, std::ios::trunc) << text;
  if (FileSize(path) != text.size()) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

int StartBinkdServer(const std::function<std::string(int port)>& config_text,
                     const std::string& config, const std::string& log, const std::string& dir,
                     int* port, std::string* error) {
  std::string binkd = BinkdBinary();
  if (binkd.empty()) {
    *error = "binkd is not installed";
    return -1;
  }
  // Between finding the port free and binkd binding it another program may
  // take it; binkd then logs the bind error and ends, and the next port is
  // tried.
  for (int attempt = 0; attempt < 20; ++attempt) {
    *port = FreeLoopbackPort();
    if (*port == 0) {
      *error = "no free port on 127.0.0.1";
      return -1;
    }
    std::ofstream(config, std::ios::trunc) << config_text(*port);
    size_t offset = FileSize(log);
    int out = open((dir + "/binkd.out").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    int pid = Spawn({binkd, "-s", config}, dir, out);
    if (out >= 0) close(out);
    int exit_code = -1;
    if (WaitForLogLine(log, offset, "servmgr listen on", &pid, kStartLimitMs, &exit_code))
      return pid;
    bool port_taken = ReadAll(log).find("Address already in use", offset) != std::string::npos;
    StopBinkdServer(&pid);
    if (!port_taken) {
      *error = "binkd -s " + config + " did not listen on port " + std::to_string(*port) +
               " (exit code " + std::to_string(exit_code) + ")";
      return -1;
    }
  }
  *error = "every port tried was taken before binkd could listen";
  return -1;
}

void StopBinkdServer(int* pid) {
  if (*pid <= 0) return;
  kill(-*pid, SIGTERM);
  int status = 0;
  int64_t end = NowMs() + kStartLimitMs;
  while (!Ended(*pid, &status)) {
    if (NowMs() >= end) {
      KillGroup(*pid);
      break;
    }
    PauseBriefly();
  }
  *pid = -1;
}

bool PollBinkd(const std::string& config, const std::string& log, const std::string& dir,
               const std::string& self_address, const std::string& peer_address,
               const std::string& server_log, int* server_pid, std::string* error) {
  if (*server_pid <= 0) {
    *error = "no server started";
    return false;
  }
  size_t a_offset = FileSize(server_log);
  size_t b_offset = FileSize(log);
  ProgramRun poll = RunProgram({BinkdBinary(), "-p", "-P", peer_address, config}, dir, kSessionLimitMs);
  std::string b_log = ReadAll(log);
  bool carried = poll.exit_code == 0 && LoggedOk(b_log, b_offset, "done (to " + peer_address);
  // The server's own session process ends after ours, whatever the
  // outcome: it still removes the files it sent. Its manager logs rc(...)
  // once it is gone.
  bool reached = b_log.find("connected", b_offset) != std::string::npos;
  std::string done_from = "done (from " + self_address;
  size_t done_at = std::string::npos;
  if (reached) {
    if (!WaitForLogLine(server_log, a_offset, done_from, server_pid, kSessionLimitMs)) {
      *error = "binkd -s logged no end of the session with " + self_address;
      return false;
    }
    done_at = ReadAll(server_log).find(done_from, a_offset);
    if (!WaitForLogLine(server_log, done_at, "] rc(", server_pid, kSessionLimitMs)) {
      *error = "binkd -s did not end its session process";
      return false;
    }
  }
  if (!carried || done_at == std::string::npos ||
      !LoggedOk(ReadAll(server_log), done_at, done_from)) {
    *error = "binkd -p -P " + peer_address + " as " + self_address + " ended with " +
             std::to_string(poll.exit_code) + " and no finished session: " + poll.output;
    return false;
  }
  return true;
}

bool PollBinkdKilled(const std::string& config, const std::string& log, const std::string& dir,
                     const std::string& peer_address, const std::string& kill_after) {
  size_t offset = FileSize(log);
  int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
  int pid = Spawn({BinkdBinary(), "-p", "-P", peer_address, config}, dir, out);
  if (out >= 0) close(out);
  if (pid < 0) return false;
  // Killed once it has got that far, before it logs its session done.
  bool connected = WaitForLogLine(log, offset, kill_after, &pid, kSessionLimitMs);
  if (pid > 0) KillGroup(pid);
  return connected;
}

bool LoopbackMailers::StartServer(std::string* error) {
  server_pid_ = StartBinkdServer(
      [&](int port) {
        return ConfigText(a_, a_.address, "127.0.0.1:" + std::to_string(port), b_, "-",
                          kSessionPassword);
      },
      a_.Config(), a_.Log(), a_.root, &port_, error);
  return server_pid_ > 0;
}

bool LoopbackMailers::PollOnce(std::string* error) {
  return PollAs(b_.address, kSessionPassword, error);
}

bool LoopbackMailers::PollAs(const std::string& address, const std::string& password,
                             std::string* error) {
  if (server_pid_ <= 0) {
    *error = "no server started";
    return false;
  }
  std::string host = "127.0.0.1:" + std::to_string(port_);
  if (!WriteConfig(b_.Config(), ConfigText(b_, address, "", a_, host, password), error)) {
    return false;
  }
  return PollBinkd(b_.Config(), b_.Log(), b_.root, address, a_.address, a_.Log(), &server_pid_,
                   error);
}

void LoopbackMailers::StopServer() { StopBinkdServer(&server_pid_); }

std::string LoopbackMailers::Logs() const {
  std::string text = "binkd port " + std::to_string(port_) + "\n";
  for (const Mailer* m : {&a_, &b_}) {
    text += "--- " + m->Log() + " (" + m->address + ")\n" + ReadAll(m->Log());
  }
  return text;
}

}  // namespace e2e
