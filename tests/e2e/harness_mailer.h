// The league's end-to-end harness: two boards' binkd mailers on 127.0.0.1,
// each with its own configuration, BSO outbound, password-protected inbound
// and log in a temporary directory. Board A's binkd listens (-s) on a port
// free at run time; board B polls it for one session (-p -P) and exits.
// Every wait is on a process exit or a log line, with a generous limit.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {

// A program run to its end.
struct ProgramRun {
  int exit_code = -1;  // 128 + signal; -1 when it outran its time and was killed
  std::string output;  // standard output and error together
};
// Runs argv[0] (a path) with the arguments in dir, standard input /dev/null.
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& dir,
                      int timeout_ms = 60000);

// The whole of a file ("" when it cannot be read).
std::string ReadAll(const std::string& path);

// The installed binkd ("" when there is none).
std::string BinkdBinary();

// A binkd server of any configuration: config_text(port) gives the text of
// the configuration file for a port of 127.0.0.1 free now (written to
// `config`); binkd -s runs in dir until StopBinkdServer. A port someone
// takes first is tried again with another. Returns the pid, or -1 with the
// reason in *error.
int StartBinkdServer(const std::function<std::string(int port)>& config_text,
                     const std::string& config, const std::string& log, const std::string& dir,
                     int* port, std::string* error);
void StopBinkdServer(int* pid);
// One session: binkd -p -P peer in dir with `config`, self calling itself
// self_address, against a server whose log and pid are given. True once
// both sides logged the session done OK and the server's session process
// has ended (so it has finished with the files it sent and received).
bool PollBinkd(const std::string& config, const std::string& log, const std::string& dir,
               const std::string& self_address, const std::string& peer_address,
               const std::string& server_log, int* server_pid, std::string* error);
// The same poll killed as soon as its log holds kill_after ("connected":
// before any file; "sending": with a file on the way), a session that dies
// in the middle; true when it was killed there.
bool PollBinkdKilled(const std::string& config, const std::string& log, const std::string& dir,
                     const std::string& peer_address, const std::string& kill_after = "connected");

// The BSO flow file of a node of the default zone, "Z:NET/NODE" to
// "nnnnmmmm.flo" (net and node in four lower-case hex digits each).
std::string FlowFileName(const std::string& address);

struct Mailer;
// A node a binkd configuration knows: its address, where to call it ("-":
// it calls us) and the session password ("-": none).
struct BinkdNode {
  std::string address, host, password;
};
// A whole binkd.conf for a mailer's spool (its outbound, inbounds and
// partial folder): calling itself address, listening on listen
// ("127.0.0.1:PORT"; "" for one that only calls), with its own log and pid
// file, knowing the nodes.
std::string BinkdConfigText(const Mailer& spool, const std::string& address,
                            const std::string& listen, const std::string& log,
                            const std::string& pid_file, const std::vector<BinkdNode>& nodes);
// Makes a mailer's spool folders.
void MakeSpool(const Mailer& spool);

// One board's mailer.
struct Mailer {
  std::string address;  // "1:250/11"
  std::string root;     // holds everything below
  std::string extra_config;  // lines added to its binkd.conf, e.g. an exec line
  std::string Outbound() const { return root + "/outbound"; }
  std::string Inbound() const { return root + "/inbound"; }  // password sessions only
  std::string UnprotectedInbound() const { return root + "/inbound-unprotected"; }
  std::string Config() const { return root + "/binkd.conf"; }
  std::string Log() const { return root + "/binkd.log"; }
  // The flow file this mailer sends to `to` from.
  std::string FlowFile(const Mailer& to) const { return Outbound() + "/" + FlowFileName(to.address); }
};

class LoopbackMailers {
 public:
  LoopbackMailers();   // lays out both mailers' directories; starts nothing
  ~LoopbackMailers();  // stops the server, removes the directories
  LoopbackMailers(const LoopbackMailers&) = delete;
  LoopbackMailers& operator=(const LoopbackMailers&) = delete;

  const Mailer& a() const { return a_; }  // listens
  const Mailer& b() const { return b_; }  // polls
  // Lines for A's or B's binkd.conf (each ending in a newline): A's
  // configuration is written by StartServer, B's by every poll.
  void AddConfigLines(bool server, const std::string& lines) {
    (server ? a_ : b_).extra_config += lines;
  }

  // Starts A's binkd -s on a port of 127.0.0.1 that is free now; another
  // one is tried when someone takes it first. False with the reason in
  // *error when no server listens.
  bool StartServer(std::string* error);
  // B's binkd -p -P A: one session that carries what either side has
  // waiting, then exits. True when both sides logged the session as done
  // (so A has finished its files too).
  bool PollOnce(std::string* error);
  // The same call with B saying it is `address` and offering `password`
  // ("-": none), as a stranger or an impostor would.
  bool PollAs(const std::string& address, const std::string& password, std::string* error);
  // Both logs and the port, for a failing test's output.
  std::string Logs() const;

 private:
  static bool WriteConfig(const std::string& path, const std::string& text, std::string* error);
  void StopServer();
  Mailer a_, b_;
  std::string root_;
  int port_ = 0;
  int server_pid_ = -1;
};

}  // namespace e2e
