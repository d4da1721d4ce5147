// The league samples of docs/examples run as shipped: two boards' binkd.cfg
// and league.toml, the cron line and the systemd override, with only the
// machine's own paths and ports put in (the spool, log and game
// directories under a temporary one, the other board's host 127.0.0.1).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/e2e/harness_mailer.h"
#include "tests/e2e/harness_visit.h"

namespace e2e {
namespace {

std::string Sample(const std::string& name) {
  std::ifstream in(std::string(ZELVINA_SOURCE_DIR) + "/docs/examples/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// One board of the worked example on this machine.
struct SampleBoard {
  std::string name;     // "alpha"
  std::string address;  // "1701:100/1"
  GameDir game;
  std::string root;     // stands for / of that board's machine
  int port = 0;
  int server_pid = -1;

  // A sample file with this machine's paths: /var/spool/ftn, /var/log/binkd
  // and /run/ftn under root, /opt/zelvina the game directory, the other
  // board's host and port, and our port where binkd listens.
  std::string Local(const std::string& text, const SampleBoard& other) const {
    std::string local = ReplaceAll(text, "/opt/zelvina", game.path());
    for (const char* dir : {"/var/spool/ftn", "/var/log/binkd", "/run/ftn"})
      local = ReplaceAll(local, dir, root + dir);
    local = ReplaceAll(local, other.name + ".example.org:24554",
                       "127.0.0.1:" + std::to_string(other.port));
    return ReplaceAll(local, "iport 24554", "listen 127.0.0.1:" + std::to_string(port));
  }
  std::string Config() const { return root + "/etc/binkd/binkd.cfg"; }
  std::string Log() const { return root + "/var/log/binkd/binkd.log"; }
};

std::vector<std::string> PacketsIn(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.path().extension() == ".zlp") names.push_back(e.path().filename().string());
  return names;
}

class LeagueSamples : public ::testing::Test {
 protected:
  void SetUp() override {
    if (BinkdBinary().empty()) GTEST_SKIP() << "binkd is not installed";
    alpha.name = "alpha";
    alpha.address = "1701:100/1";
    bravo.name = "bravo";
    bravo.address = "1701:100/2";
    for (SampleBoard* b : {&alpha, &bravo}) {
      b->root = b->game.path() + "-machine";
      // The directories the README has the sysop make first.
      for (const char* dir : {"/etc/binkd", "/var/log/binkd", "/run/ftn", "/var/spool/ftn/zelvina",
                              "/var/spool/ftn/league", "/var/spool/ftn/unprotected",
                              "/var/spool/ftn/partial"})
        std::filesystem::create_directories(b->root + dir);
      // zeldata installed beside the game, as the exec and cron lines run it.
      std::filesystem::create_symlink(std::string(ZELVINA_BUILD_DIR) + "/tools/zeldata",
                                      b->game.path() + "/zeldata");
      WriteMaintStamp(b->game);
    }
    WritePlayers(alpha.game, {{1, KnownPlayer("Alice", "Blob")}});
    WritePlayers(bravo.game, {{1, KnownPlayer("Bert", "Gunk")}});
    alpha.game.Write("league.toml", alpha.Local(Sample("league-alpha.toml"), bravo));
    bravo.game.Write("league.toml", bravo.Local(Sample("league-bravo.toml"), alpha));
    std::string error;
    alpha.server_pid = StartBinkdServer(
        [&](int port) {
          alpha.port = port;
          return alpha.Local(Sample("binkd-alpha.cfg"), bravo);
        },
        alpha.Config(), alpha.Log(), alpha.root, &alpha.port, &error);
    ASSERT_GT(alpha.server_pid, 0) << error;
    // Bravo only polls here: its configuration names Alpha's port.
    std::ofstream(bravo.Config()) << bravo.Local(Sample("binkd-bravo.cfg"), alpha);
  }
  void TearDown() override {
    StopBinkdServer(&alpha.server_pid);
    if (HasFailure())
      for (SampleBoard* b : {&alpha, &bravo}) {
        std::ifstream in(b->Log());
        std::cout << "--- " << b->Log() << "\n" << in.rdbuf();
      }
    for (SampleBoard* b : {&alpha, &bravo}) std::filesystem::remove_all(b->root);
  }
  void Poll() {
    std::string error;
    ASSERT_TRUE(PollBinkd(bravo.Config(), bravo.Log(), bravo.root, bravo.address + "@zelvina",
                          alpha.address + "@zelvina", alpha.Log(), &alpha.server_pid, &error))
        << error;
  }
  // The cron line's command, as the door user's cron runs it.
  void Cron(const SampleBoard& b) {
    std::string line;
    std::istringstream lines(Sample("zelvina-league.cron"));
    while (std::getline(lines, line))
      if (!line.empty() && line[0] != '#') break;
    // minute hour day month weekday user command
    std::istringstream fields(line);
    std::string field;
    for (int i = 0; i < 6; ++i) fields >> field;
    std::string command;
    std::getline(fields, command);
    std::string output;
    EXPECT_EQ(RunCommand("sh -c '" + b.Local(command, b) + "' 2>&1", output), 0) << output;
    transcript += output;
  }
  SampleBoard alpha, bravo;
  std::string transcript;
};

TEST_F(LeagueSamples, TwoBoardsAsShippedExchangeSignedPacketsBothWays) {
  // Bravo's cron exports; its session brings the packet to Alpha, whose
  // binkd tosses it through the exec line at the session's end.
  Cron(bravo);
  ASSERT_EQ(PacketsIn(bravo.root + "/var/spool/ftn/zelvina").size(), 1u) << transcript;
  Poll();
  EXPECT_TRUE(PacketsIn(alpha.root + "/var/spool/ftn/league").empty()) << "tossed on receipt";
  std::string output;
  RunZeldata(alpha.game, "league top", output);
  EXPECT_NE(output.find("Gunk"), std::string::npos) << output;
  // A good toss line in Alpha's sysop log, the sequence in hex as in the
  // packet's name, signed (no word of an unauthenticated link).
  std::string log = alpha.game.Read("zelvina.log");
  EXPECT_NE(log.find(" zeldata: league: toss: packet "), std::string::npos) << log;
  EXPECT_NE(log.find(" from Bravo Board (1701:100/2): 1 viruses"), std::string::npos) << log;
  EXPECT_EQ(log.find("unauthenticated"), std::string::npos) << log;

  // Alpha's cron exports; Bravo's next poll fetches it, Bravo's cron tosses.
  Cron(alpha);
  Poll();
  Cron(bravo);
  RunZeldata(bravo.game, "league top", output);
  EXPECT_NE(output.find("Blob"), std::string::npos) << output;
  EXPECT_NE(output.find("Alpha Board"), std::string::npos) << output;
}

// The systemd override for Debian's binkd.service: binkd runs as the door
// user, and the game directory the samples use is writable under
// ProtectSystem=strict.
TEST(LeagueSampleFiles, TheBinkdServiceOverrideOpensTheGameDirectory) {
  std::string text = Sample("binkd-zelvina.conf");
  std::istringstream lines(text);
  std::string line, section;
  std::vector<std::string> keys;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      section = line;
      continue;
    }
    EXPECT_EQ(section, "[Service]") << line;
    ASSERT_NE(line.find('='), std::string::npos) << line;
    keys.push_back(line.substr(0, line.find('=')));
    if (keys.back() == "ReadWritePaths") {
      EXPECT_EQ(line, "ReadWritePaths=/opt/zelvina");
      EXPECT_NE(Sample("binkd-alpha.cfg").find("/opt/zelvina/zeldata league toss /opt/zelvina"),
                std::string::npos)
          << "the exec line tosses into that directory";
    }
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"User", "Group", "ReadWritePaths", "RuntimeDirectory"}));
}

}  // namespace
}  // namespace e2e
