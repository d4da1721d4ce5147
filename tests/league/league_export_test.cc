/*
 * Exercises the league export from start to finish on a real temporary directory, then the rules
 * that turn news lines into headlines. A typical test writes slots, news or queued mail, runs an
 * export, and reads back the packet, the flow file, the queue and the saved state, which must
 * agree with each other. The packet's sequence number ties them together: it is part of the file
 * name, it is saved in the state, and it is stamped on each queued mail the packet carries. Tests
 * play the mailer by deleting the packet from the outbound, and the next export takes that as
 * sent. The failure tests block one write or damage one file, then check that no mail is lost and
 * the link is not left claimed.
 */
#include <unistd.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include "community/news.h"
#include "league/league_state.h"
#include "tests/league/league_fixture.h"

namespace {

using LeagueExportTest = LeagueDir;

// The link's net and node as four hex digits each: Board B is 2:100/2, so net 100 gives 0064 and
// node 2 gives 0002. The zone is missing from the name because it is the outbound's own zone.
const char kFlow[] = "out/00640002.flo";

TEST_F(LeagueExportTest, WritesAPacketBesideTheFlowFile) {
  Player dead = Virus("H2", "|12Gooey", 64);
  dead.dead = 1;
  dead.stealth_level = 2;
  // Slot 2 stays empty and slot 3 holds a dead virus: the packet lists the two that exist, one
  // after the other, so slot 3 comes out as viruses[1], still marked dead.
  WriteSlots({{1, Virus("H1", "|15Alpha", 5000)}, {3, dead}});
  // Three lines of text, of which only the level line is news for other boards; the heading and
  // the Zelvina line must be dropped, hence "1 headlines" in the report below.
  ReplaceFile(kNewsFile,
              "\r\n|07Todays Headline:\r\n|13Zelvina stopped by today, but left immediately.\r\n\r\n"
              "|15Alpha |05made it to level 2 today|15!\r\n\r\n");
  std::vector<std::string> report = Export();
  ASSERT_EQ(Waiting().size(), 1u);
  const std::string name = Waiting()[0];
  // Sender and receiver take up exactly the first 20 characters; the sequence follows, so the test
  // leaves it out of the comparison.
  EXPECT_EQ(name.substr(0, 20), "zlv-2.100.1-2.100.2-");
  std::string flow = ReadFile(kFlow);
  // The flow file holds the absolute path, since the mailer need not run in the game's directory.
  // The leading ^ tells it to delete the packet once sent, and that deletion is what later
  // releases the mails.
  EXPECT_EQ(flow, "^" + (std::filesystem::current_path() / "out" / name).string() + "\n");
  LeaguePacket p = ReadPacket("out/" + name);
  EXPECT_EQ(p.from, (FtnAddress{2, 100, 1}));
  EXPECT_EQ(p.to, (FtnAddress{2, 100, 2}));
  EXPECT_EQ(p.board, "Board A");
  EXPECT_EQ(p.day, 22);
  ASSERT_EQ(p.viruses.size(), 2u);
  EXPECT_EQ(p.viruses[0].name, "|15Alpha");
  EXPECT_EQ(p.viruses[0].max_size, 5000);
  EXPECT_TRUE(p.viruses[1].dead);
  EXPECT_EQ(p.viruses[1].level, 2);
  EXPECT_EQ(p.headlines, (std::vector<std::string>{"|15Alpha |05made it to level 2 today|15!"}));
  EXPECT_EQ(State().last_sequence_sent, p.sequence);
  ASSERT_EQ(report.size(), 1u);
  EXPECT_NE(report[0].find("2 viruses, 1 headlines, 0 mails"), std::string::npos) << report[0];
  // The export claims the link with this file while it works and must give it up at the end, or
  // the next export would find the link busy.
  EXPECT_FALSE(std::filesystem::exists("out/00640002.bsy"));
}

TEST_F(LeagueExportTest, AWaitingPacketIsReplacedAndItsMailsCarried) {
  // Only league.toml on disk gains the board's name, which is what mail is addressed by; `config`,
  // handed to the export, stays as SetUp parsed it.
  WriteConfig("name = \"Board B\"\n");
  WriteSlots({{1, Virus("H1", "Alpha", 100)}});
  // Lower case on purpose: the board's name is matched without regard to case.
  ASSERT_EQ(QueueLeagueMail("Alpha", "Bravo", "board b", {"first"}), LeagueMailResult::Queued);
  Export();
  ASSERT_EQ(Waiting().size(), 1u);
  const std::string first = Waiting()[0];
  ASSERT_EQ(QueueLeagueMail("Alpha", "Echo", "Board B", {"second"}), LeagueMailResult::Queued);
  std::vector<std::string> report = Export();
  ASSERT_EQ(Waiting().size(), 1u) << "replaced, not doubled";
  const std::string second = Waiting()[0];
  // The replacement takes a new sequence number, and so a new file name, rather than reusing the
  // old one.
  EXPECT_NE(first, second);
  LeaguePacket p = ReadPacket("out/" + second);
  ASSERT_EQ(p.mails.size(), 2u);
  EXPECT_EQ(p.mails[0].to_name, "Bravo");
  EXPECT_EQ(p.mails[0].from_name, "Alpha");
  EXPECT_EQ(p.mails[0].lines, std::vector<std::string>{"first"});
  EXPECT_EQ(p.mails[1].to_name, "Echo");
  EXPECT_EQ(ReadFile(kFlow).find(first), std::string::npos);
  EXPECT_NE(ReadFile(kFlow).find(second), std::string::npos);
  EXPECT_NE(report[0].find("replaces the one still waiting"), std::string::npos);
  // Both mails stay queued until their packet has left the outbound.
  std::vector<QueuedMail> queue = Queue();
  ASSERT_EQ(queue.size(), 2u);
  // The first mail was stamped with the first packet's number and must be restamped; left with the
  // old number it would point to a packet that is gone, which reads as sent.
  EXPECT_EQ(queue[0].in_packet, p.sequence);
  EXPECT_EQ(queue[1].in_packet, p.sequence);
}

TEST_F(LeagueExportTest, MailsLeaveTheQueueOnceTheMailerSentTheirPacket) {
  WriteConfig("name = \"Board B\"\n");
  ASSERT_EQ(QueueLeagueMail("Alpha", "Bravo", "Board B", {"hello"}), LeagueMailResult::Queued);
  Export();
  // The mailer sends the packet, deletes it and its flow file.
  std::filesystem::remove("out/" + Waiting()[0]);
  std::filesystem::remove(kFlow);
  // The second mail joins the queue while the first is still in it. The export that follows has to
  // drop the first before it packs, or "hello" would go out twice.
  ASSERT_EQ(QueueLeagueMail("Alpha", "Echo", "Board B", {"later"}), LeagueMailResult::Queued);
  std::vector<std::string> report = Export();
  LeaguePacket p = ReadPacket("out/" + Waiting()[0]);
  ASSERT_EQ(p.mails.size(), 1u);
  EXPECT_EQ(p.mails[0].to_name, "Echo");
  EXPECT_EQ(Queue().size(), 1u);
  EXPECT_NE(report[0].find("1 mails of the sent packet left the queue"), std::string::npos);
}

TEST_F(LeagueExportTest, AtMostFiftyMailsGoInOnePacketTheRestWait) {
  WriteConfig("name = \"Board B\"\n");
  // Ten more than a packet holds: mails 0 to 49 fill the first packet, and 50 to 59 are left for
  // the second, in the order they were queued.
  for (int i = 0; i < 60; ++i)
    ASSERT_EQ(QueueLeagueMail("Alpha", "Bravo", "Board B", {"mail " + std::to_string(i)}),
              LeagueMailResult::Queued);
  Export();
  EXPECT_EQ(ReadPacket("out/" + Waiting()[0]).mails.size(), kMaxPacketMails);
  // Here the flow file stays behind, unlike in the test above: the missing packet alone is enough
  // to count its mails as sent.
  std::filesystem::remove("out/" + Waiting()[0]);  // sent
  Export();
  LeaguePacket p = ReadPacket("out/" + Waiting()[0]);
  ASSERT_EQ(p.mails.size(), 10u);
  EXPECT_EQ(p.mails[0].lines[0], "mail 50");
}

TEST_F(LeagueExportTest, AFlowFileThatCannotBeWrittenLosesNoMail) {
  WriteConfig("name = \"Board B\"\n");
  ASSERT_EQ(QueueLeagueMail("Alpha", "Bravo", "Board B", {"hello"}), LeagueMailResult::Queued);
  // Makes the flow file's own path a directory with something in it, so no file can be written
  // there or moved over it, even by root.
  std::filesystem::create_directories(std::string(kFlow) + "/in-the-way");
  std::vector<std::string> report = ExportFailing();
  ASSERT_EQ(report.size(), 1u);
  EXPECT_NE(report[0].find("cannot write"), std::string::npos) << report[0];
  std::filesystem::remove_all(kFlow);
  Export();
  ASSERT_EQ(Waiting().size(), 1u);
  // The failed export must not have counted the mail as sent: it is packed again, and the single
  // waiting packet is the one the flow file names.
  EXPECT_EQ(ReadPacket("out/" + Waiting()[0]).mails.size(), 1u);
  EXPECT_NE(ReadFile(kFlow).find(Waiting()[0]), std::string::npos);
  EXPECT_EQ(Queue().size(), 1u);
}

// A flow file bigger than a flow file may be is damaged: this link's export
// stops before anything is made (no packet, the queue and the sequence as
// they were), says so, and leaves the file as it is; at the bound it is used.
TEST_F(LeagueExportTest, AnOversizedFlowFileStopsItsLinksExportAndIsLeftAlone) {
  WriteConfig("name = \"Board B\"\n");
  ASSERT_EQ(QueueLeagueMail("Alpha", "Bravo", "Board B", {"hello"}), LeagueMailResult::Queued);
  // One byte over the bound tests the comparison itself; 1 GiB shows that the size is checked
  // before the contents are read.
  for (int64_t size : {static_cast<int64_t>(kMaxFlowFileBytes) + 1, int64_t{1} << 30}) {
    ReplaceFile(kFlow, "^/var/spool/sysop/news.pkt\n");
    // Grows the file without writing its bytes, so the large case costs neither time nor disk
    // space.
    ASSERT_EQ(truncate(kFlow, size), 0);
    uint64_t before = file_bytes_read;
    std::vector<std::string> report = ExportFailing();
    // The allowance is one full read each of the flow file, the state and the queue; reading the 1
    // GiB file whole would go far beyond it.
    EXPECT_LE(file_bytes_read - before, uint64_t{kMaxFlowFileBytes} + kMaxLeagueStateBytes +
                                            kMaxLeagueQueueBytes);
    ASSERT_EQ(report.size(), 1u);
    EXPECT_NE(report[0].find("out/00640002.flo is damaged: " + std::to_string(size) +
                             " bytes, more than the 65536 a flow file may hold"),
              std::string::npos)
        << report[0];
    EXPECT_TRUE(Waiting().empty());
    EXPECT_EQ(FileSize(kFlow), size);
    EXPECT_EQ(State().last_sequence_sent, 0u);
    ASSERT_EQ(Queue().size(), 1u);
    // Zero means the mail is in no packet yet.
    EXPECT_EQ(Queue()[0].in_packet, 0u);
    EXPECT_FALSE(std::filesystem::exists("out/00640002.bsy"));
  }
  // With the newline added below, the file is exactly 65536 bytes, the largest size still
  // accepted.
  std::string full(kMaxFlowFileBytes - 1, '#');
  ReplaceFile(kFlow, full + "\n");
  Export();
  ASSERT_EQ(Waiting().size(), 1u);
  // rfind from position 0 tests for a prefix: the old contents are kept whole and the new packet's
  // line comes after them.
  EXPECT_EQ(ReadFile(kFlow).rfind(full + "\n^", 0), 0u);
}

TEST_F(LeagueExportTest, TheSysopsFlowLinesStay) {
  // Packet 7 from us to this link, left from an earlier export. Its contents are no packet at all,
  // yet both the file and its flow line must go.
  const std::string stale = "out/" + PacketFileName({2, 100, 1}, {2, 100, 2}, 7);
  ReplaceFile(stale, "old");
  const std::string stale_path = (std::filesystem::current_path() / stale).lexically_normal().string();
  // Four lines, of which only the third is ours to drop, though it has no leading mark. The last
  // looks like one of our packets but is addressed to node 9, so it belongs to another link. The
  // \r\n must survive as written.
  ReplaceFile(kFlow, "^/var/spool/sysop/news.pkt\n#/home/sysop/files/list.txt\r\n" + stale_path +
                         "\n~/tmp/zlv-2.100.1-2.100.9-00000001.zlp\n");
  Export();
  std::string flow = ReadFile(kFlow);
  EXPECT_EQ(flow.find(stale_path), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_EQ(flow.rfind("^/var/spool/sysop/news.pkt\n#/home/sysop/files/list.txt\r\n"
                       "~/tmp/zlv-2.100.1-2.100.9-00000001.zlp\n^",
                       0),
            0u)
      << flow;
  EXPECT_EQ(Waiting().size(), 1u);
}

TEST_F(LeagueExportTest, ABusyLinkIsLeftAlone) {
  ReplaceFile("out/00640002.bsy", "");
  ReplaceFile(kFlow, "^/var/spool/sysop/news.pkt\n");
  // A busy link is no failure: the export still returns true, reports it, and leaves the work to a
  // later run.
  std::vector<std::string> report = Export();
  EXPECT_TRUE(Waiting().empty());
  EXPECT_EQ(ReadFile(kFlow), "^/var/spool/sysop/news.pkt\n");
  EXPECT_TRUE(std::filesystem::exists("out/00640002.bsy")) << "the mailer's claim is not ours to free";
  ASSERT_EQ(report.size(), 1u);
  EXPECT_NE(report[0].find("busy"), std::string::npos);
}

TEST_F(LeagueExportTest, AnOutboundThatCannotBeMadeIsToldAsSuchNotAsABusyLink) {
  // A regular file where the outbound's parent should be: no directory
  // can be made under it, whoever runs the test.
  ReplaceFile("blocked", "");
  // Set on the parsed config directly; league.toml still says "out".
  config.outbound = "blocked/out";
  std::vector<std::string> report = ExportFailing();
  ASSERT_EQ(report.size(), 1u);
  EXPECT_NE(report[0].find("cannot write in the outbound blocked/out: Not a directory"),
            std::string::npos)
      << report[0];
  // The claim file cannot be created here either, so the export has to tell a claim that is
  // already held from a directory that is missing.
  EXPECT_EQ(report[0].find("busy"), std::string::npos) << report[0];
  EXPECT_EQ(State().last_sequence_sent, 0u);
}

TEST_F(LeagueExportTest, ALinkInAnotherZoneUsesThatZonesOutbound) {
  ReplaceFile(kLeagueConfigFile,
              "board = \"Board A\"\naddress = \"2:100/1\"\noutbound = \"out\"\ninbound = \"in\"\n"
              "[[link]]\naddress = \"21:3/4\"\n");
  ASSERT_TRUE(ParseLeagueConfig(ReadFile(kLeagueConfigFile), &config, nullptr));
  Export();
  // Another zone's outbound adds the zone in three hex digits: 21 is 015. Net 3 and node 4 give
  // the file name.
  EXPECT_TRUE(std::filesystem::exists("out.015/00030004.flo"));
  // The packet and its flow file, with no .bsy left over.
  EXPECT_EQ(FilesIn("out.015").size(), 2u);
}

TEST_F(LeagueExportTest, ADamagedQueueIsNeverWrittenOver) {
  ReplaceFile(kLeagueQueueFile, "garbage");
  std::vector<std::string> report;
  EXPECT_FALSE(LeagueExport(config, &report));
  EXPECT_EQ(ReadFile(kLeagueQueueFile), "garbage");
  EXPECT_TRUE(Waiting().empty());
  ASSERT_EQ(report.size(), 1u);
  EXPECT_NE(report[0].find("leagueq.dat is damaged"), std::string::npos);
  // Queueing would rewrite the damaged file too, so it is refused just as the export was.
  EXPECT_EQ(QueueLeagueMail("Alpha", "Bravo", "Board B", {"x"}), LeagueMailResult::Refused);
}

TEST_F(LeagueExportTest, ALeagueFileThatCannotBeWrittenSendsNothingAndFreesTheLink) {
  WriteConfig("name = \"Board B\"\n");
  // Each pass blocks one of the two files. The removals at the top and the bottom let the second
  // pass start with no state, no queue and an empty outbound.
  for (const char* file : {kLeagueStateFile, kLeagueQueueFile}) {
    SCOPED_TRACE(file);
    std::remove(kLeagueStateFile);
    std::remove(kLeagueQueueFile);
    ASSERT_EQ(QueueLeagueMail("Alpha", "Bravo", "Board B", {"hello"}), LeagueMailResult::Queued);
    const std::string queue_before = ReadFile(kLeagueQueueFile);
    // A directory where the file's replacement is written makes the write fail.
    const std::string blocker = TempFileName(file, getpid());
    std::filesystem::create_directory(blocker);
    std::vector<std::string> report;
    EXPECT_FALSE(LeagueExport(config, &report));
    std::filesystem::remove(blocker);
    ASSERT_EQ(report.size(), 1u);
    EXPECT_NE(report[0].find(std::string("cannot write ") + file), std::string::npos) << report[0];
    EXPECT_FALSE(std::filesystem::exists("out/00640002.bsy"));
    // The packet made stays, but no flow file names it: the mailer never
    // sends it.
    ASSERT_EQ(Waiting().size(), 1u);
    const std::string orphan = Waiting()[0];
    EXPECT_FALSE(std::filesystem::exists(kFlow));
    // Compared as a string, since == on two const char* would compare the pointers.
    if (file == std::string(kLeagueQueueFile)) {
      EXPECT_EQ(ReadFile(kLeagueQueueFile), queue_before);
    }
    // Mended, the next export sends the mail once, in a packet numbered
    // above the one left behind, which goes.
    Export();
    ASSERT_EQ(Waiting().size(), 1u);
    // The sequence is padded to a fixed width in the name, so comparing the names as text compares
    // the numbers.
    EXPECT_GT(Waiting()[0], orphan);
    EXPECT_EQ(ReadPacket("out/" + Waiting()[0]).mails.size(), 1u);
    std::remove(("out/" + Waiting()[0]).c_str());
    std::remove(kFlow);
  }
}

// Needs no game directory: HeadlinesOfNews works only on the text it is given.
TEST(LeagueHeadlines, OnlyTheNewsAnotherBoardCaresAbout) {
  struct Case {
    const char* line;
    bool taken;
  };
  const Case cases[] = {
      {"|15Alpha |05made it to level 3 today|15!", true},
      {"|13Newbie|16|05 crawled out of the pond today|08!", true},
      {"|15\xAE|07\xAE|08\xAE |13Alpha |05was killed by |13CONFIG.SYS|05 today.|08\xAF|07\xAF|15\xAF", true},
      {"|15\xAE|07\xAE|08\xAE |13Alpha |05was killed while trying to enslave |13Bravo|05 today.", true},
      {"|15\xAE|12\xAE|04\xAE |15Alpha|16 mutated today! |04\xAF|12\xAF|15\xAF", true},
      {"|15Bravo|07 became |15Alpha|07's bitch slave today!", true},
      {"|07Todays Headline:", false},
      {"|13Zelvina stopped by today, but left immediately.", false},
      {"|07Read All About it|08:", false},
      {"|20|15Alpha|00 is suicidal|15!|16", false},
      {"", false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got = HeadlinesOfNews(std::string(c.line) + "\r\n");
    std::vector<std::string> want;
    if (c.taken) want.push_back(c.line);
    // A line taken comes back without its \r\n but with its colour codes untouched.
    EXPECT_EQ(got, want) << c.line;
  }
  // An announcement's text reads like anything; it is never a headline.
  EXPECT_TRUE(HeadlinesOfNews("|05Alpha |13says|10:|07\r\nAlpha made it to level 12 today!\r\n\r\n")
                  .empty());
  // Long lines are cut; control bytes and screen codes never go out.
  std::vector<std::string> cut = HeadlinesOfNews(std::string(200, 'x') + " made it to level 2 today!\r\n");
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].size(), kMaxHeadlineLength);
  // |CL and the bell character are removed, while the colour codes in the table above are kept.
  std::vector<std::string> cleaned = HeadlinesOfNews("|CLAlpha\a made it to level 2 today!\r\n");
  ASSERT_EQ(cleaned.size(), 1u);
  EXPECT_EQ(cleaned[0], "Alpha made it to level 2 today!");
}

TEST_F(LeagueExportTest, HeadlinesAreYesterdaysAndTodaysNewestForty) {
  std::string old_news, news;
  // 30 old and 20 new headlines make 50, ten over the limit. The oldest ten go, so the list runs
  // from Old11 to New20, with yesterday's first.
  for (int i = 1; i <= 30; ++i) old_news += "Old" + std::to_string(i) + " made it to level 2 today!\r\n";
  for (int i = 1; i <= 20; ++i) news += "New" + std::to_string(i) + " made it to level 3 today!\r\n";
  ReplaceFile(kOldNewsFile, old_news);
  ReplaceFile(kNewsFile, news);
  std::vector<std::string> headlines = OwnHeadlines();
  ASSERT_EQ(headlines.size(), kMaxPacketHeadlines);
  EXPECT_EQ(headlines.front(), "Old11 made it to level 2 today!");
  EXPECT_EQ(headlines.back(), "New20 made it to level 3 today!");
}

}  // namespace
