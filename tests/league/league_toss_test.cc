#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "community/mail.h"
#include "door/sysop_log.h"
#include "league/league_state.h"
#include "records/le_fields.h"
#include "tests/league/league_fixture.h"

namespace {

using LeagueTossTest = LeagueDir;

// Decodes the whole mail file, so the records come back in file order and the tests may index
// them. ReadFile is called through LeagueDir because this is a free function outside the fixture.
std::vector<MailRecord> Mails() {
  std::string bytes = LeagueDir::ReadFile(kMailFile);
  return DecodeRecords(bytes, kMailRecordSize, DecodeMail);
}

TEST_F(LeagueTossTest, APacketIsAppliedAndRemoved) {
  WriteSlots({{1, Virus("H1", "|15Alpha", 5000)}, {2, Virus("H2", "Charlie", 10)}});
  LeaguePacket p = FromBoardB(100);
  p.mails = {MailTo("charlie", "Bravo"), MailTo("Nobody", "Bravo"),
             MailTo("Ghost", "", LeagueMailKind::kNotice), MailTo("ALPHA", "", LeagueMailKind::kNotice)};
  Deliver(p);
  ReplaceFile("in/0000abcd.pkt", "the mailer's own");
  ReplaceFile("in/zlv-notes.txt", "not ours either");
  std::vector<std::string> report = Toss();
  EXPECT_EQ(FilesIn("in"), (std::vector<std::string>{"0000abcd.pkt", "zlv-notes.txt"}));

  // The ranking: both boards, biggest first.
  std::vector<LeagueVirus> ranking = LeagueRanking();
  ASSERT_EQ(ranking.size(), 4u);
  EXPECT_EQ(ranking[0].name, "|14Bravo");
  EXPECT_EQ(ranking[0].board, "Board B");
  EXPECT_EQ(ranking[1].name, "|15Alpha");
  EXPECT_EQ(ranking[1].board, "Board A");
  EXPECT_EQ(ranking[3].name, "Charlie");
  EXPECT_EQ(LeagueNewsLines(),
            std::vector<std::string>{"[Board B] |15Bravo |05made it to level 4 today|15!"});

  // Mail for a virus here arrives from NAME@BOARD; a notice from Zelvina.
  std::vector<MailRecord> mails = Mails();
  ASSERT_EQ(mails.size(), 2u);
  EXPECT_EQ(mails[0].recipient.Get(), "CHARLIE");
  EXPECT_EQ(mails[0].sender.Get(), "Bravo@Board B");
  EXPECT_EQ(mails[0].topic.Get(), "League mail");
  EXPECT_EQ(mails[0].text_lines[0].Get(), "Hi there");
  EXPECT_EQ(mails[0].text_lines[1].Get(), "from far away");
  EXPECT_EQ(mails[0].text_lines[2].Get(), "");
  EXPECT_EQ(mails[0].read_flag, 0);
  EXPECT_TRUE(MailBelongsTo(mails[0], "Charlie"));
  EXPECT_EQ(mails[1].sender.Get(), "Zelvina");
  EXPECT_TRUE(MailBelongsTo(mails[1], "|15Alpha"));

  // Mail for a name this board does not know goes back; a notice never does.
  std::vector<QueuedMail> queue = Queue();
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue[0].link, (FtnAddress{2, 100, 2}));
  EXPECT_EQ(queue[0].mail.kind, LeagueMailKind::kNotice);
  EXPECT_EQ(queue[0].mail.to_name, "Bravo");
  EXPECT_EQ(queue[0].mail.lines[0], "Your mail to Nobody came back:");
  EXPECT_EQ(queue[0].mail.lines[1], "no virus of that name plays on Board A.");

  // The bounce goes out with the next export and passes Board B's reader.
  Export();
  LeaguePacket back = ReadPacket("out/" + Waiting()[0]);
  ASSERT_EQ(back.mails.size(), 1u);
  EXPECT_EQ(back.mails[0].to_name, "Bravo");

  std::string log = ReadFile(kSysopLogFile);
  EXPECT_NE(log.find("league: toss: packet 00000064 from Board B (2:100/2): 2 viruses, 1 headlines, "
                     "2 mails delivered, 1 bounced"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("notice from Board B for Ghost"), std::string::npos);
  // A link without a secret is told once per toss.
  EXPECT_EQ(report.size(), 3u);
  EXPECT_EQ(report[0], "toss: the link 2:100/2 has no secret in league.toml: its packets are taken "
                       "unauthenticated");
}

TEST_F(LeagueTossTest, BadPacketsAreSetAsideAndChangeNothing) {
  WriteSlots({{1, Virus("H1", "Charlie", 10)}});
  LeaguePacket with_mail = FromBoardB(5);
  with_mail.mails = {MailTo("Charlie", "Bravo")};
  const std::string good = EncodeLeaguePacket(with_mail);
  LeaguePacket stranger = with_mail;
  stranger.from = {2, 100, 9};
  LeaguePacket elsewhere = with_mail;
  elsewhere.to = {2, 100, 3};
  LeaguePacket our_name = with_mail;
  our_name.board = "board a";
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"cut short", good.substr(0, good.size() - 9), "length does not match"},
      {"only a header", good.substr(0, 20), "shorter than its header"},
      {"not ours inside", "PK\x03\x04 a zip file that is not a packet at all......", "not a league packet"},
      {"oversized", good + std::string(kMaxPacketBytes, 'x'), "larger than 2 MB"},
      {"unknown sender", EncodeLeaguePacket(stranger), "from 2:100/9, which is not a link"},
      {"for another board", EncodeLeaguePacket(elsewhere), "addressed to 2:100/3"},
      {"our own board name", EncodeLeaguePacket(our_name), "belongs to another board"},
  };
  for (const Case& c : cases) {
    const std::string name = PacketFileName({2, 100, 2}, {2, 100, 1}, 5);
    ReplaceFile("in/" + name, c.bytes);
    std::vector<std::string> report = Toss();
    EXPECT_FALSE(std::filesystem::exists("in/" + name)) << c.what;
    ASSERT_FALSE(report.empty()) << c.what;
    EXPECT_NE(report.back().find("set aside"), std::string::npos) << c.what;
    EXPECT_NE(report.back().find(c.reason), std::string::npos) << c.what << ": " << report.back();
    EXPECT_NE(ReadFile(kSysopLogFile).find(c.reason), std::string::npos) << c.what;
    // Never applied: league.dat at most remembers it as set aside.
    EXPECT_TRUE(State().boards.empty()) << c.what;
    EXPECT_FALSE(std::filesystem::exists(kMailFile)) << c.what;
    EXPECT_FALSE(std::filesystem::exists(kLeagueQueueFile)) << c.what;
  }
  // All seven kept in inbound/bad/, none written over.
  EXPECT_EQ(FilesIn("in/bad").size(), 7u);
  EXPECT_EQ(ReadFile("in/bad/" + PacketFileName({2, 100, 2}, {2, 100, 1}, 5)), cases[0].bytes);
}

// Every flush of the inbound or of its bad/, in order, with where the
// watched packet stood at that moment: "in", "bad" (or "" for neither).
struct FolderFlush {
  std::string folder, packet_in;
  bool operator==(const FolderFlush&) const = default;
};
std::vector<FolderFlush> folder_flushes;
std::string watched_packet;
int folder_flush_error = 0;  // what flushing in/ or in/bad/ fails with (0: none)

int WatchFolderFlush(int fd) {
  struct stat st, in, bad;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && stat("in", &in) == 0) {
    const bool is_bad = stat("in/bad", &bad) == 0 && st.st_ino == bad.st_ino;
    if (is_bad || st.st_ino == in.st_ino) {
      std::string where = std::filesystem::exists("in/bad/" + watched_packet) ? "bad"
                          : std::filesystem::exists("in/" + watched_packet)   ? "in"
                                                                              : "";
      folder_flushes.push_back({is_bad ? "bad" : "in", where});
      if (folder_flush_error != 0) {
        errno = folder_flush_error;
        return -1;
      }
    }
  }
  return fsync(fd);
}

// A packet set aside, and one put back by zeldata league retry, is where
// the move put it after a power cut: both folders are flushed after the
// rename, the one it entered first. A flush that fails is said, never a
// move told done without a word.
TEST_F(LeagueTossTest, APacketMovedToOrFromBadHasBothFoldersFlushedAfterTheMove) {
  watched_packet = PacketFileName({2, 100, 2}, {2, 100, 1}, 5);
  auto real_sync = file_sync_hook;
  file_sync_hook = WatchFolderFlush;
  for (int error : {0, EIO}) {
    SCOPED_TRACE(error);
    ReplaceFile("in/" + watched_packet, EncodeLeaguePacket(FromBoardB(5)).substr(0, 20));
    folder_flushes.clear();
    folder_flush_error = error;
    std::vector<std::string> report = Toss();
    EXPECT_EQ(folder_flushes, (error ? std::vector<FolderFlush>{{"bad", "bad"}}
                                     : std::vector<FolderFlush>{{"bad", "bad"}, {"in", "bad"}}));
    const std::string told = "toss: " + watched_packet + " moved to in/bad, but the folders "
                             "cannot be flushed: Input/output error";
    EXPECT_EQ(std::count_if(report.begin(), report.end(),
                            [&](const std::string& l) { return l.rfind(told, 0) == 0; }),
              error ? 1 : 0);

    folder_flushes.clear();
    report.clear();
    EXPECT_EQ(LeagueRetry(config, &report), 1);
    EXPECT_EQ(folder_flushes, (error ? std::vector<FolderFlush>{{"in", "in"}}
                                     : std::vector<FolderFlush>{{"in", "in"}, {"bad", "in"}}));
    EXPECT_EQ(report.front().rfind("retry: " + watched_packet + " put back, but the folders "
                                   "cannot be flushed: Input/output error", 0) == 0,
              error != 0)
        << report.front();
    std::filesystem::remove("in/" + watched_packet);
  }
  file_sync_hook = real_sync;
  folder_flush_error = 0;
}

TEST_F(LeagueTossTest, OnlyANewerSequenceIsApplied) {
  Deliver(FromBoardB(10));
  Toss();
  LeaguePacket repeated = FromBoardB(10);
  repeated.viruses = {{"Repeat", "", 1, 1, false}};
  LeaguePacket older = FromBoardB(9);
  older.viruses = {{"Older", "", 1, 1, false}};
  Deliver(repeated);
  Deliver(older);
  std::vector<std::string> report = Toss();
  EXPECT_TRUE(FilesIn("in").empty()) << "dropped packets are removed, not set aside";
  ASSERT_EQ(report.size(), 3u);
  EXPECT_NE(report[1].find("packet 00000009 from 2:100/2 is not newer than 0000000a"),
            std::string::npos)
      << report[1];
  EXPECT_NE(report[2].find("packet 0000000a from 2:100/2 is not newer than 0000000a"),
            std::string::npos)
      << report[2];
  EXPECT_EQ(State().boards[0].viruses[0].name, "|14Bravo");

  // Two in one session: the older first, so the newer one's ranking stands.
  LeaguePacket p12 = FromBoardB(12);
  p12.viruses = {{"Twelve", "", 12, 1, false}};
  LeaguePacket p11 = FromBoardB(11);
  p11.viruses = {{"Eleven", "", 11, 1, false}};
  Deliver(p12);
  Deliver(p11);
  Toss();
  LeagueState state = State();
  ASSERT_EQ(state.boards.size(), 1u);
  EXPECT_EQ(state.boards[0].last_sequence, 12u);
  EXPECT_EQ(state.boards[0].viruses[0].name, "Twelve");
}

TEST_F(LeagueTossTest, ABounceFitsTheMailReaderWithTheLongestNames) {
  // The bounce names the receiver in one line and this board in the other, so both are set to
  // their longest to stretch each line as far as it goes.
  config.board = std::string(kMaxBoardNameLength, 'A');
  LeaguePacket p = FromBoardB(100);
  p.mails = {MailTo(std::string(kMaxMailNameLength, 'N'), "Bravo")};
  Deliver(p);
  Toss();
  std::vector<QueuedMail> queue = Queue();
  ASSERT_EQ(queue.size(), 1u);
  for (const std::string& line : queue[0].mail.lines) EXPECT_LE(line.size(), 79u) << line;
}

TEST_F(LeagueTossTest, BoardsNoLongerLinkedMakeRoomInAFullLeagueFile) {
  // A hundred boards heard from over the years through links since
  // dropped from league.toml: the file is full.
  LeagueState state;
  for (uint16_t node = 1; node <= kMaxLeagueLinks; ++node) {
    LeagueBoard b;
    b.address = {2, 300, node};
    b.name = "Old " + std::to_string(node);
    b.last_sequence = 5;
    b.heard_day = node;  // Old 1 is the longest silent
    state.boards.push_back(b);
  }
  SaveLeagueState(state);
  Deliver(FromBoardB(10));
  std::vector<std::string> report = Toss();
  // The board forgotten is in the report and the sysop log.
  const std::string dropped =
      "toss: Old 1 (2:300/1) is dropped from league.dat to make room: no longer linked, and the "
      "longest silent";
  EXPECT_NE(std::find(report.begin(), report.end(), dropped), report.end());
  EXPECT_NE(ReadFile(kSysopLogFile).find("league: " + dropped), std::string::npos);
  state = State();  // still readable
  ASSERT_EQ(state.boards.size(), kMaxLeagueLinks);
  EXPECT_EQ(state.boards.front().name, "Old 2");
  EXPECT_EQ(state.boards.back().name, "Board B");
  EXPECT_EQ(LeagueRanking().size(), 2u);
}

TEST_F(LeagueTossTest, SilentBoardsLeaveTheRankingAfterFifteenDays) {
  Deliver(FromBoardB(10));
  Toss();
  league_clock_day = 15;
  EXPECT_EQ(LeagueRanking().size(), 2u);
  EXPECT_EQ(LeagueNewsLines().size(), 1u);
  league_clock_day = 16;
  EXPECT_TRUE(LeagueRanking().empty());
  EXPECT_TRUE(LeagueNewsLines().empty());
  // The pass drops its viruses and headlines but keeps the last sequence,
  // so an old packet arriving late is still refused; the sysop log says so.
  LeagueDailyPass();
  EXPECT_NE(ReadFile(kSysopLogFile)
                .find("league: daily pass: Board B (2:100/2) leaves the ranking: silent for 16 "
                      "days"),
            std::string::npos)
      << ReadFile(kSysopLogFile);
  LeagueState state = State();
  ASSERT_EQ(state.boards.size(), 1u);
  EXPECT_TRUE(state.boards[0].viruses.empty());
  EXPECT_TRUE(state.boards[0].headlines.empty());
  EXPECT_EQ(state.boards[0].last_sequence, 10u);
  Deliver(FromBoardB(10));
  Toss();
  EXPECT_TRUE(LeagueRanking().empty());
  // A board heard from again is back at once.
  Deliver(FromBoardB(11));
  Toss();
  EXPECT_EQ(LeagueRanking().size(), 2u);
}

TEST_F(LeagueTossTest, TheDailyPassTossesThenExports) {
  WriteSlots({{1, Virus("H1", "Charlie", 10)}});
  LeaguePacket p = FromBoardB(10);
  // No virus here is called Nobody, so the toss queues a bounce. Were the export to run first,
  // that bounce would wait for the next pass.
  p.mails = {MailTo("Nobody", "Bravo")};
  Deliver(p);
  LeagueDailyPass();
  EXPECT_TRUE(FilesIn("in").empty());
  ASSERT_EQ(Waiting().size(), 1u);
  // The bounce of the toss is in the export made right after it.
  EXPECT_EQ(ReadPacket("out/" + Waiting()[0]).mails.size(), 1u);
}

TEST_F(LeagueTossTest, AMissingInboundIsToldAndChangesNothing) {
  std::filesystem::remove("in");
  std::vector<std::string> report;
  EXPECT_FALSE(LeagueToss(config, &report)) << "zeldata league toss exits non-zero then";
  ASSERT_EQ(report.size(), 1u);
  EXPECT_EQ(report[0], "toss: the inbound in cannot be read");
  EXPECT_FALSE(std::filesystem::exists(kLeagueStateFile));
}

TEST_F(LeagueTossTest, ABadLeagueTomlIsOneLogLineAndNoLeague) {
  // The .3 makes the address a point, and one bad value turns the whole league off: no name, no
  // ranking, no queueing and no toss.
  ReplaceFile(kLeagueConfigFile, "board = \"Board A\"\naddress = \"2:100/1.3\"\n");
  Deliver(FromBoardB(10));
  LeagueDailyPass();
  EXPECT_FALSE(LeagueActive());
  EXPECT_EQ(LeagueBoardName(), "");
  EXPECT_TRUE(LeagueRanking().empty());
  EXPECT_EQ(QueueLeagueMail("Alpha", "Bravo", "Board B", {"x"}), LeagueMailResult::NoLeague);
  EXPECT_EQ(FilesIn("in").size(), 1u) << "no league: the inbound is left alone";
  EXPECT_NE(ReadFile(kSysopLogFile).find("league: league.toml: \"address\" is a point"),
            std::string::npos)
      << ReadFile(kSysopLogFile);
  // A missing file means no league as well, just as a bad one does.
  std::filesystem::remove(kLeagueConfigFile);
  EXPECT_FALSE(LeagueActive());
}

}  // namespace
