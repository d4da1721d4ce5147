// Export and toss killed at every step that changes a file, then run
// again: every mail is delivered exactly once, no sequence number is used
// twice, no .bsy or temporary file is left behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <set>

#include "community/mail.h"
#include "community/news.h"
#include "league/league_state.h"
#include "league/outbound.h"
#include "records/le_fields.h"
#include "tests/league/league_fixture.h"

namespace {

int kill_at = 0;
int changes_seen = 0;

void KillAtStep() {
  if (++changes_seen == kill_at) ::_exit(9);
}

// Runs step in a child killed at its n-th file change; true when the
// child ran to its end without reaching it (n is past the last step).
bool RunKilledAt(int n, const std::function<void()>& step) {
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    kill_at = n;
    changes_seen = 0;
    file_change_hook = KillAtStep;
    step();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Polls a condition every 10 ms for up to ten seconds.
bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 1000 && !done(); ++i) ::usleep(10 * 1000);
  return done();
}

class LeagueCrashTest : public LeagueDir {
 public:
  // What the mailer would do: the packets the flow file names are sent
  // (read and removed), and the flow file goes.
  std::vector<LeaguePacket> Send() {
    std::vector<LeaguePacket> sent;
    std::string flow = ReadFile("out/00640002.flo");
    for (const std::string& line : SplitTextLines(flow)) {
      if (line.empty() || line[0] != '^') continue;
      sent.push_back(ReadPacket(line.substr(1)));
      std::remove(line.substr(1).c_str());
    }
    std::remove("out/00640002.flo");
    return sent;
  }
  static std::vector<std::string> Leftovers(const std::string& directory) {
    std::vector<std::string> left;
    for (const std::string& name : FilesIn(directory))
      if (name.find(".tmp") != std::string::npos || name.ends_with(".bsy")) left.push_back(name);
    return left;
  }
  static int MailsFor(const std::string& recipient, const std::string& first_line) {
    int count = 0;
    for (const MailRecord& m :
         DecodeRecords(ReadFile(kMailFile), kMailRecordSize, DecodeMail))
      if (m.read_flag == 0 && m.recipient.Get() == recipient &&
          m.text_lines[0].Get() == first_line)
        ++count;
    return count;
  }
};

TEST_F(LeagueCrashTest, AnExportKilledAtAnyStepLosesAndDoublesNoMail) {
  WriteConfig("name = \"Board B\"\n");
  WriteSlots({{1, Virus("H1", "Alpha", 500)}});
  int n = 1;
  for (bool finished = false; !finished; ++n) {
    SCOPED_TRACE("killed at change " + std::to_string(n));
    for (const char* f : {kLeagueStateFile, kLeagueQueueFile}) std::remove(f);
    std::filesystem::remove_all("out");
    std::filesystem::create_directories("out");
    // Two mails already in a packet waiting in the outbound, two new.
    for (const char* text : {"one", "two"})
      ASSERT_EQ(QueueLeagueMail("Alpha", "Bravo", "Board B", {text}), LeagueMailResult::Queued);
    Export();
    const std::string first = Waiting().at(0);
    for (const char* text : {"three", "four"})
      ASSERT_EQ(QueueLeagueMail("Alpha", "Bravo", "Board B", {text}), LeagueMailResult::Queued);

    finished = RunKilledAt(n, [&] { LeagueExport(config, nullptr); });
    // Run again, twice, as cron would.
    Export();
    Export();
    EXPECT_TRUE(Leftovers("out").empty()) << Leftovers("out")[0];
    std::vector<LeaguePacket> sent = Send();
    ASSERT_EQ(sent.size(), 1u) << "one packet waits for the link";
    EXPECT_GT(PacketFileName({2, 100, 1}, {2, 100, 2}, sent[0].sequence), first);
    std::multiset<std::string> texts;
    for (const LeagueMail& m : sent[0].mails) texts.insert(m.lines[0]);
    EXPECT_EQ(texts, (std::multiset<std::string>{"four", "one", "three", "two"}));
    // Sent, the mails leave the queue with the next export.
    Export();
    EXPECT_TRUE(Queue().empty());
    ASSERT_LT(n, 200) << "the export never ran to its end";
  }
  EXPECT_GT(n, 10) << "the hook saw the export's file changes";
}

TEST_F(LeagueCrashTest, ATossKilledAtAnyStepDeliversEachMailOnce) {
  WriteSlots({{1, Virus("H1", "Charlie", 10)}});
  int n = 1;
  for (bool finished = false; !finished; ++n) {
    SCOPED_TRACE("killed at change " + std::to_string(n));
    for (const char* f : {kLeagueStateFile, kLeagueQueueFile, kMailFile}) std::remove(f);
    std::filesystem::remove_all("out");
    LeaguePacket p1 = FromBoardB(10);
    p1.mails = {MailTo("Charlie", "Bravo"), MailTo("Nobody", "Bravo")};
    p1.mails[0].lines = {"first"};
    LeaguePacket p2 = FromBoardB(11);
    p2.mails = {MailTo("Charlie", "Bravo"), MailTo("Charlie", "Bravo")};
    p2.mails[0].lines = {"second"};
    p2.mails[1].lines = {"third"};
    Deliver(p1);
    Deliver(p2);

    finished = RunKilledAt(n, [&] { LeagueToss(config, nullptr); });
    Toss();
    Toss();
    EXPECT_TRUE(FilesIn("in").empty());
    for (const char* line : {"first", "second", "third"})
      EXPECT_EQ(MailsFor("CHARLIE", line), 1) << line;
    EXPECT_EQ(State().boards.at(0).last_sequence, 11u);
    EXPECT_TRUE(State().pending.empty());
    // The bounce for Nobody goes back once.
    Export();
    LeaguePacket back = ReadPacket("out/" + Waiting().at(0));
    ASSERT_EQ(back.mails.size(), 1u);
    EXPECT_EQ(back.mails[0].kind, LeagueMailKind::kNotice);
    ASSERT_LT(n, 200) << "the toss never ran to its end";
  }
  EXPECT_GT(n, 8) << "the hook saw the toss's file changes";
}

// A .bsy whose owner is gone, or older than busy_age, is removed with a
// line; one a running process holds, or a fresh one without a number, is
// the mailer's session and is left alone.
// The mailer's .csy of a call killed half-way follows the .bsy's rule:
// while it is there the mailer never calls the link again.
TEST_F(LeagueCrashTest, AStaleBusyOrCallFileIsRemovedALiveOneIsLeft) {
  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  // Killed and not reaped yet: it still answers kill(pid, 0).
  pid_t zombie = ::fork();
  if (zombie == 0) ::_exit(0);
  ASSERT_TRUE(WaitUntil([&] { return ProcessGone(zombie); }));
  const struct {
    const char* what;
    std::string text;
    int age_hours;
    bool stale;
  } cases[] = {
      {"owner gone", std::to_string(gone) + "\n", 0, true},
      {"owner killed, not reaped", std::to_string(zombie) + "\n", 0, true},
      {"owner running", std::to_string(::getppid()) + "\n", 0, false},
      {"no number, fresh", "", 0, false},
      {"no number, 13 hours old", "", 13, true},
      {"owner running, 13 hours old", std::to_string(::getppid()) + "\n", 13, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all("out");
    std::filesystem::create_directories("out");
    for (const char* mark : {"out/00640002.bsy", "out/00640002.csy"}) {
      ReplaceFile(mark, c.text);
      if (c.age_hours > 0) {
        auto when = std::filesystem::file_time_type::clock::now() - std::chrono::hours(c.age_hours);
        std::filesystem::last_write_time(mark, when);
      }
    }
    std::vector<std::string> report = Export();
    EXPECT_EQ(Waiting().size(), c.stale ? 1u : 0u);
    EXPECT_EQ(std::filesystem::exists("out/00640002.bsy"), !c.stale);
    // A busy link is left before its .csy is looked at.
    EXPECT_EQ(std::filesystem::exists("out/00640002.csy"), !c.stale);
    ASSERT_FALSE(report.empty());
    EXPECT_NE(report[0].find(c.stale ? "removed a stale" : "is busy"), std::string::npos)
        << report[0];
    if (c.stale) {
      ASSERT_GE(report.size(), 2u);
      EXPECT_NE(report[1].find("removed a stale out/00640002.csy"), std::string::npos)
          << report[1];
    }
  }
  ::waitpid(zombie, nullptr, 0);
}

}  // namespace
