// Two leagues over the real binkd on 127.0.0.1 through six days of moved
// clock (libfaketime): a hub with eleven spokes, and a mesh of four boards
// each linked with the other three. On the way exports and tosses are
// killed just before every call that changes a file (a preloaded library,
// tests/e2e/step_kill_preload.c), binkd sessions are killed in the middle,
// one spoke sends a packet in another's name and one whose sequence would
// lock it out, and one spoke's mail.dat is full for two days. At the end every mail is delivered exactly once,
// nothing is left in an inbound or an outbound, and every board of a
// league ranks the league alike.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "community/mail.h"
#include "league/league_state.h"
#include "league/outbound.h"
#include "league/packet.h"
#include "records/player.h"
#include "tests/e2e/harness_mailer.h"
#include "tests/e2e/harness_visit.h"

namespace e2e {
namespace {

constexpr int kSpokes = 11;
constexpr int kMeshBoards = 4;
constexpr int kDays = 6;  // the last one only carries what the fifth left
constexpr int kFullMailFrom = 2, kFullMailUntil = 4;  // S5's mail.dat is full on days 2 and 3
constexpr int kFullSpoke = 5;

struct Board {
  std::string name;
  Mailer mailer;
  GameDir dir;
  std::string secret_tag;
  std::vector<std::string> viruses;  // slot 1 and 2
  // binkd: the port and pid of its server (a board others call), and the
  // configuration it calls each board with (that board its only node, so
  // that a call dies alone) by the board's tag, and the log of its calls.
  int port = 0, server_pid = -1;
  std::map<std::string, std::string> call_config;
  std::string client_log;
  std::string transcript;
};

// A mail sent: where it must arrive and the line only it carries.
struct SentMail {
  Board* to;
  std::string line;
};

void AppendTo(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

std::vector<std::string> FilesBelow(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ignored))
    if (entry.is_regular_file()) names.push_back(entry.path().string());
  return names;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Runs every job at once, each in a thread of its own (boards share no
// file, so their commands may overlap as they would on their machines).
void AllAtOnce(const std::vector<std::function<void()>>& jobs) {
  std::vector<std::thread> threads;
  for (const auto& job : jobs) threads.emplace_back(job);
  for (std::thread& t : threads) t.join();
}

class LeagueNetwork : public ::testing::Test {
 protected:
  void SetUp() override {
    if (BinkdBinary().empty()) GTEST_SKIP() << "binkd is not installed (scripts/deps.sh)";
    if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed (scripts/deps.sh)";
    char pattern[] = "/tmp/zelvina-league-net-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    // The fake days start tomorrow at 09:00 local time.
    start_ = std::time(nullptr) + 24 * 3600;
    struct tm parts;
    localtime_r(&start_, &parts);
    parts.tm_hour = 9;
    parts.tm_min = parts.tm_sec = 0;
    start_ = std::mktime(&parts);

    hub_ = AddBoard("Hub Board", "1:250/100", "Hub");
    for (int i = 1; i <= kSpokes; ++i)
      spokes_.push_back(AddBoard("Spoke Board " + std::to_string(i),
                                 "1:250/" + std::to_string(100 + i), "S" + std::to_string(i)));
    for (int i = 1; i <= kMeshBoards; ++i)
      mesh_.push_back(AddBoard("Mesh Board " + std::to_string(i), "1:251/" + std::to_string(i),
                               "M" + std::to_string(i)));
    WriteLeagueFiles();
    StartMailers();
  }

  void TearDown() override {
    for (auto& b : boards_) StopBinkdServer(&b->server_pid);
    if (HasFailure())
      for (auto& b : boards_)
        std::cout << "--- " << b->name << " (" << b->dir.path() << ")\n"
                  << b->transcript << "--- its binkd\n"
                  << ReadAll(b->mailer.Log()) << ReadAll(b->client_log);
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }

  Board* AddBoard(const std::string& name, const std::string& address, const std::string& tag) {
    auto board = std::make_unique<Board>();
    board->name = name;
    board->secret_tag = tag;
    board->mailer.address = address;
    board->mailer.root = root_ + "/" + tag;
    board->client_log = board->mailer.root + "/binkd-call.log";
    MakeSpool(board->mailer);
    board->viruses = {tag + " Worm", tag + " Goo"};
    WriteMaintStamp(board->dir);
    board->dir.InstallShippedData();
    boards_.push_back(std::move(board));
    return boards_.back().get();
  }

  // The secret and the session password of the link between two boards.
  static std::string Secret(const Board& a, const Board& b) {
    return a.secret_tag < b.secret_tag ? "league-secret-" + a.secret_tag + "-" + b.secret_tag
                                       : "league-secret-" + b.secret_tag + "-" + a.secret_tag;
  }
  static std::string Password(const Board& a, const Board& b) {
    return "pw" + Secret(a, b).substr(13);
  }
  // The one link of the mesh without a secret: its packets go unsigned.
  static bool Unsigned(const Board& a, const Board& b) {
    return (a.secret_tag == "M1" && b.secret_tag == "M4") ||
           (a.secret_tag == "M4" && b.secret_tag == "M1");
  }

  static std::string LinkToml(const Board& self, const Board& link, bool hub) {
    std::string text = "\n[[link]]\naddress = \"" + link.mailer.address + "\"\nname = \"" +
                       link.name + "\"\n";
    if (!Unsigned(self, link)) text += "secret = \"" + Secret(self, link) + "\"\n";
    if (hub) text += "hub = true\n";
    return text;
  }

  static std::string HeadToml(const Board& self, bool hub) {
    return "board = \"" + self.name + "\"\naddress = \"" + self.mailer.address +
           "\"\noutbound = \"" + self.mailer.Outbound() + "\"\ninbound = \"" +
           self.mailer.Inbound() + "\"\n" + (hub ? "hub = true\n" : "");
  }

  void WriteLeagueFiles() {
    std::string hub_toml = HeadToml(*hub_, true);
    for (Board* s : spokes_) {
      hub_toml += LinkToml(*hub_, *s, false);
      s->dir.Write("league.toml", HeadToml(*s, false) + LinkToml(*s, *hub_, true));
    }
    hub_->dir.Write("league.toml", hub_toml);
    for (Board* m : mesh_) {
      std::string toml = HeadToml(*m, false);
      for (Board* other : mesh_)
        if (other != m) toml += LinkToml(*m, *other, false);
      m->dir.Write("league.toml", toml);
    }
  }

  // The hub and the mesh boards but the first listen; each spoke calls the
  // hub, and each mesh board calls those after it.
  void StartMailers() {
    auto serve = [&](Board* b, const std::vector<Board*>& callers) {
      std::vector<BinkdNode> nodes;
      for (Board* c : callers) nodes.push_back({c->mailer.address, "-", Password(*b, *c)});
      std::string error;
      b->server_pid = StartBinkdServer(
          [&](int port) {
            return BinkdConfigText(b->mailer, b->mailer.address, "127.0.0.1:" + std::to_string(port),
                                   b->mailer.Log(), b->mailer.root + "/binkd.pid", nodes);
          },
          b->mailer.Config(), b->mailer.Log(), b->mailer.root, &b->port, &error);
      ASSERT_GT(b->server_pid, 0) << error;
    };
    serve(hub_, spokes_);
    for (size_t i = 1; i < mesh_.size(); ++i) {
      std::vector<Board*> others;
      for (size_t j = 0; j < i; ++j) others.push_back(mesh_[j]);
      serve(mesh_[i], others);
    }
    auto caller = [&](Board* b, const std::vector<Board*>& called) {
      for (Board* c : called) {
        const std::string config = b->mailer.root + "/binkd-call-" + c->secret_tag + ".conf";
        std::ofstream(config) << BinkdConfigText(
            b->mailer, b->mailer.address, "", b->client_log,
            b->mailer.root + "/binkd-call-" + c->secret_tag + ".pid",
            {{c->mailer.address, "127.0.0.1:" + std::to_string(c->port), Password(*b, *c)}});
        b->call_config[c->secret_tag] = config;
      }
    };
    for (Board* s : spokes_) caller(s, {hub_});
    for (size_t i = 0; i + 1 < mesh_.size(); ++i)
      caller(mesh_[i], std::vector<Board*>(mesh_.begin() + static_cast<long>(i) + 1, mesh_.end()));
  }

  // --- The boards' days ---

  // libfaketime's start for a run on a day: each run a second after the
  // one before, so the clock never goes back.
  std::string FakeNow(int day) {
    std::lock_guard<std::mutex> hold(clock_mutex_);
    time_t at = start_ + static_cast<time_t>(day - 1) * 24 * 3600 + ++tick_;
    struct tm parts;
    localtime_r(&at, &parts);
    char text[64];
    std::strftime(text, sizeof text, "@%Y-%m-%d %H:%M:%S", &parts);
    return text;
  }

  // zeldata league COMMAND on a board, at the day's clock, killed just
  // before its kill_at-th file change (0: never).
  ProgramRun Zeldata(Board* b, int day, const std::string& command, long kill_at = 0) {
    ProgramRun run = RunProgram(
        {"/usr/bin/env", "LD_PRELOAD=" STEP_KILL_PRELOAD ":" + FakeTimeLibrary(),
         "FAKETIME=" + FakeNow(day), "FAKETIME_DONT_FAKE_MONOTONIC=1",
         "ZELVINA_KILL_AT_CHANGE=" + std::to_string(kill_at),
         ZELVINA_BUILD_DIR "/tools/zeldata", "league", command},
        b->dir.path());
    b->transcript += "$ day " + std::to_string(day) + " zeldata league " + command +
                     (kill_at ? " (killed at change " + std::to_string(kill_at) + ")" : "") +
                     " -> " + std::to_string(run.exit_code) + "\n" + run.output;
    return run;
  }

  void Run(Board* b, int day, const std::string& command) {
    ProgramRun run = Zeldata(b, day, command);
    EXPECT_EQ(run.exit_code, 0) << b->name << ": zeldata league " << command << "\n" << run.output;
  }

  // The command killed before its first file change, then its second, and
  // so on, each run on what the one before left, until one runs to its
  // end. Returns the steps it was killed at.
  long KilledAtEveryStep(Board* b, int day, const std::string& command) {
    for (long n = 1; n < 2000; ++n) {
      ProgramRun run = Zeldata(b, day, command, n);
      if (run.exit_code == 128 + SIGKILL) continue;
      EXPECT_EQ(run.exit_code, 0) << b->name << ": zeldata league " << command << "\n"
                                  << run.output;
      return n - 1;
    }
    ADD_FAILURE() << b->name << ": zeldata league " << command << " never ran to its end";
    return 0;
  }

  // Every board runs the command at once; `killed` ones are killed at
  // every step instead.
  void Everywhere(int day, const std::string& command, const std::vector<Board*>& killed = {}) {
    std::vector<std::function<void()>> jobs;
    for (auto& b : boards_) {
      Board* board = b.get();
      bool kill = std::find(killed.begin(), killed.end(), board) != killed.end();
      jobs.push_back([=, this] {
        if (kill) {
          EXPECT_GT(KilledAtEveryStep(board, day, command), 0) << board->name;
        } else {
          Run(board, day, command);
        }
      });
    }
    AllAtOnce(jobs);
  }

  // One binkd session from `from` to `to`; a `dying` one is killed first
  // with a file on the way, and the .bsy it leaves is the next export's to
  // clear, so this round's whole session waits for the next round.
  void Session(Board* from, Board* to, bool dying) {
    if (dying) {
      EXPECT_TRUE(PollBinkdKilled(from->call_config[to->secret_tag], from->client_log, from->mailer.root,
                                  to->mailer.address, "sending"))
          << from->name << " to " << to->name;
      return;
    }
    std::string error;
    EXPECT_TRUE(PollBinkd(from->call_config[to->secret_tag], from->client_log, from->mailer.root,
                          from->mailer.address, to->mailer.address, to->mailer.Log(),
                          &to->server_pid, &error))
        << from->name << " to " << to->name << ": " << error;
  }

  void Sessions(const std::vector<Board*>& dying) {
    auto dies = [&](Board* b) { return std::find(dying.begin(), dying.end(), b) != dying.end(); };
    for (Board* s : spokes_) Session(s, hub_, dies(s));
    for (size_t i = 0; i < mesh_.size(); ++i)
      for (size_t j = i + 1; j < mesh_.size(); ++j) Session(mesh_[i], mesh_[j], dies(mesh_[i]) && j == i + 1);
  }

  // --- What the callers do ---

  void WriteViruses(int day) {
    for (size_t i = 0; i < boards_.size(); ++i) {
      Board* b = boards_[i].get();
      // Every board's worm is as big as every other's: equal sizes must
      // rank alike everywhere.
      Player worm = KnownPlayer(b->secret_tag + "a", b->viruses[0]);
      worm.max_size = worm.size = 1000 * day;
      Player goo = KnownPlayer(b->secret_tag + "b", b->viruses[1]);
      goo.max_size = goo.size = static_cast<int32_t>(100 * i + 7 * day);
      goo.stealth_level = static_cast<uint8_t>(day);
      WritePlayers(b->dir, {{1, worm}, {2, goo}});
    }
  }

  // A caller of `from` mails NAME@BOARD through the game's own queue
  // (what the mail screen calls); the line says who sent it when.
  void Mail(Board* from, Board* to, const std::string& name, const std::string& line,
            bool expect_delivery = true) {
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(from->dir.path());
    LeagueMailResult result = QueueLeagueMail(from->viruses[1], name, to->name, {line});
    std::filesystem::current_path(here);
    ASSERT_EQ(result, LeagueMailResult::Queued) << from->name << " to " << name << "@" << to->name;
    if (expect_delivery) sent_.push_back({to, line});
  }

  void WriteMails(int day) {
    const std::string d = "day " + std::to_string(day);
    // Before the first day's packets a spoke knows only its hub by name.
    for (size_t i = 0; i < spokes_.size(); ++i) {
      Board* next = day == 1 ? hub_ : spokes_[(i + 1) % spokes_.size()];
      Mail(spokes_[i], next, next->viruses[0], d + ": " + spokes_[i]->name + " to " + next->name);
    }
    Board* spoke = spokes_[static_cast<size_t>(day) % spokes_.size()];
    Mail(hub_, spoke, spoke->viruses[1], d + ": the hub to " + spoke->name);
    for (size_t i = 0; i < mesh_.size(); ++i) {
      Board* next = mesh_[(i + 1) % mesh_.size()];
      Mail(mesh_[i], next, next->viruses[1], d + ": " + mesh_[i]->name + " to " + next->name);
    }
    if (day == 2)
      Mail(spokes_[2], spokes_[3], "Nobody Here", "for a virus that is not there", false);
  }

  // --- The misdeeds ---

  // Spoke 1 offers the hub two packets of its making, each with a ranking
  // and a mail: one in spoke 2's name, with a sequence that fits its date,
  // signed with spoke 1's secret (the only one it has); and one in its own
  // name, signed as it should be, whose sequence would lock it out.
  void Forge(int day) {
    Board* liar = spokes_[0];
    Board* victim = spokes_[1];
    time_t at = start_ + static_cast<time_t>(day - 1) * 24 * 3600;
    struct tm parts;
    localtime_r(&at, &parts);
    const int year = parts.tm_year + 1900, month = parts.tm_mon + 1, mday = parts.tm_mday;
    auto packet = [&](Board* as, uint32_t sequence) {
      LeaguePacket p;
      std::string error;
      EXPECT_TRUE(ParseFtnAddress(as->mailer.address, &p.from, &error));
      EXPECT_TRUE(ParseFtnAddress(hub_->mailer.address, &p.to, &error));
      p.sequence = sequence;
      p.year = static_cast<uint16_t>(year);
      p.month = static_cast<uint8_t>(month);
      p.day = static_cast<uint8_t>(mday);
      p.board = as->name;
      p.viruses = {{"Forged Giant", "", 99999999, 12, false}};
      LeagueMail mail;
      mail.to_name = hub_->viruses[0];
      mail.from_name = as->viruses[0];
      mail.topic = "League mail";
      mail.lines = {"a forged mail"};
      mail.origin = p.from;
      mail.origin_board = as->name;
      mail.destination = p.to;
      p.mails = {mail};
      const std::string name = PacketFileName(p.from, p.to, p.sequence);
      const std::string path = liar->mailer.Outbound() + "/" + name;
      std::ofstream(path, std::ios::binary) << EncodeLeaguePacket(p, Secret(*liar, *hub_));
      AppendTo(liar->mailer.FlowFile(hub_->mailer), "^" + path + "\n");
      forged_.push_back(name);
    };
    packet(victim, static_cast<uint32_t>(SecondsSince2025(year, month, mday) + 20 * 3600));
    packet(liar, 0xFFFFFF00u);
  }

  // Every slot of mail.dat holding unread mail (zero bytes read as an
  // unread mail to nobody; the file is sparse, so this costs no disk).
  static void FillMail(Board* b) {
    const std::string path = b->dir.path() + "/" + kMailFile;
    std::ofstream(path, std::ios::binary | std::ios::trunc).close();
    std::filesystem::resize_file(path, static_cast<uintmax_t>(kMailSlots * kMailRecordSize));
  }

  // The sysop reads (and so frees) 200 of the old mails.
  static void FreeSomeMail(Board* b) {
    std::fstream file(b->dir.path() + "/" + kMailFile, std::ios::binary | std::ios::in | std::ios::out);
    for (int64_t i = 0; i < 200; ++i) {
      file.seekp(i * kMailRecordSize + kMailReadFlagOffset);
      file.put('\1');
    }
  }

  // --- What is found at the end ---

  static std::vector<MailRecord> Unread(const Board& b) {
    std::string file = b.dir.Read(kMailFile);
    std::vector<MailRecord> unread;
    for (size_t at = 0; at + kMailRecordSize <= file.size(); at += kMailRecordSize) {
      MailRecord r = DecodeMail(std::string_view(file).substr(at, kMailRecordSize));
      if (r.read_flag == 0 && !r.recipient.Get().empty()) unread.push_back(r);
    }
    return unread;
  }

  std::string Top(Board* b) {
    ProgramRun run = Zeldata(b, kDays, "top");
    EXPECT_EQ(run.exit_code, 0) << run.output;
    return run.output;
  }

  std::string root_;
  time_t start_ = 0;
  long tick_ = 0;
  std::mutex clock_mutex_;
  std::vector<std::unique_ptr<Board>> boards_;
  Board* hub_ = nullptr;
  std::vector<Board*> spokes_, mesh_;
  std::vector<SentMail> sent_;
  std::vector<std::string> forged_;
};

TEST_F(LeagueNetwork, SixDaysOfKillsAndForgeriesDeliverEveryMailOnceAndRankAlike) {
  Board* full = spokes_[kFullSpoke - 1];
  for (int day = 1; day <= kDays; ++day) {
    SCOPED_TRACE("day " + std::to_string(day));
    if (day < kDays) {
      WriteViruses(day);
      WriteMails(day);
    }
    if (day == kFullMailFrom) FillMail(full);
    if (day == kFullMailUntil) FreeSomeMail(full);
    // The day's two rounds: what the spokes send reaches the hub in the
    // first, what the hub passes on reaches the spokes in the second.
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      std::vector<Board*> export_killed, toss_killed, session_killed;
      if (day == 2 && round == 1) export_killed = {hub_, mesh_[1]};
      if (day == 3 && round == 1) toss_killed = {hub_, mesh_[2]};
      if (day == 3 && round == 2) toss_killed = {spokes_[1], full};
      if (day == 4 && round == 1) export_killed = {spokes_[3], mesh_[0]};
      if (day == 2 && round == 1) session_killed = {spokes_[2], spokes_[7], mesh_[0]};
      if (day == 4 && round == 2) session_killed = {spokes_[5], mesh_[2]};
      Everywhere(day, "export", export_killed);
      if (day == 3 && round == 1) Forge(day);
      Sessions(session_killed);
      Everywhere(day, "toss", toss_killed);
      if (HasFatalFailure()) return;
    }
  }

  // Every mail once, where it was sent, and nothing else but one notice.
  for (const SentMail& m : sent_) {
    int found = 0;
    for (const MailRecord& r : Unread(*m.to)) found += r.text_lines[0].Get() == m.line;
    EXPECT_EQ(found, 1) << m.line << " on " << m.to->name;
  }
  size_t unread = 0;
  for (auto& b : boards_) unread += Unread(*b).size();
  EXPECT_EQ(unread, sent_.size() + 1) << "mail beyond what was sent and its one notice";
  std::vector<MailRecord> notices;
  for (const MailRecord& r : Unread(*spokes_[2]))
    if (Upper(r.sender.Get()) == "ZELVINA") notices.push_back(r);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(Upper(notices[0].text_lines[0].Get()).find("NOBODY HERE"), std::string::npos)
      << notices[0].text_lines[0].Get();
  EXPECT_NE(full->transcript.find("waiting for room in mail.dat"), std::string::npos)
      << "the full mail.dat was never told";

  // The forged packets were set aside, each for its own fault, and
  // changed nothing (their mail is not among the unread above).
  const std::string bad = hub_->mailer.Inbound() + "/bad/";
  for (const std::string& name : forged_)
    EXPECT_TRUE(std::filesystem::exists(bad + name)) << name;
  const std::string hub_log = hub_->dir.Read("zelvina.log");
  EXPECT_NE(hub_log.find(forged_[0] + " set aside in " + hub_->mailer.Inbound() +
                         "/bad: its signature does not verify"),
            std::string::npos);
  EXPECT_NE(hub_log.find(forged_[1] + " set aside in " + hub_->mailer.Inbound() +
                         "/bad: its sequence ffffff00 or its date is ahead of time"),
            std::string::npos);

  // Nothing waits anywhere: no packet, flow file, .bsy or temporary file
  // in an outbound, no packet in an inbound but the forged one.
  for (auto& b : boards_) {
    for (const std::string& path : FilesBelow(b->mailer.Outbound()))
      ADD_FAILURE() << "left in an outbound: " << path;
    for (const std::string& path : FilesBelow(b->mailer.Inbound()))
      if (path != bad + forged_[0] && path != bad + forged_[1])
        ADD_FAILURE() << "left in an inbound: " << path;
  }
  // The unsigned link of the mesh is told of, once a toss.
  EXPECT_NE(mesh_[0]->dir.Read("zelvina.log").find("has no secret"), std::string::npos);

  // Every board of a league ranks all its viruses, in one order.
  const std::string hub_top = Top(hub_);
  std::vector<Board*> hub_league = spokes_;
  hub_league.push_back(hub_);
  for (Board* b : hub_league)
    for (const std::string& virus : b->viruses)
      EXPECT_NE(hub_top.find(virus), std::string::npos) << virus << "\n" << hub_top;
  EXPECT_EQ(hub_top.find("Forged"), std::string::npos) << hub_top;
  for (Board* s : spokes_) EXPECT_EQ(Top(s), hub_top) << s->name;
  const std::string mesh_top = Top(mesh_[0]);
  for (Board* m : mesh_) {
    for (const std::string& virus : m->viruses)
      EXPECT_NE(mesh_top.find(virus), std::string::npos) << virus << "\n" << mesh_top;
    EXPECT_EQ(Top(m), mesh_top) << m->name;
  }
}

}  // namespace
}  // namespace e2e
