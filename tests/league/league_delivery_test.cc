// No mail lost silently: a full mail.dat, a packet set aside and put back,
// a link removed from league.toml, a forged or unsigned packet.
#include <gtest/gtest.h>
#include <unistd.h>

#include "community/mail.h"
#include "door/sysop_log.h"
#include "league/league_state.h"
#include "records/le_fields.h"
#include "tests/league/league_fixture.h"

namespace {

using LeagueDeliveryTest = LeagueDir;

std::vector<MailRecord> UnreadMails() {
  std::vector<MailRecord> unread;
  for (const MailRecord& m :
       DecodeRecords(LeagueDir::ReadFile(kMailFile), kMailRecordSize, DecodeMail))
    if (m.read_flag == 0 && !m.recipient.Get().empty()) unread.push_back(m);
  return unread;
}

// mail.dat with every slot the game uses holding unread mail (zero bytes
// read as unread; the file is sparse, so this costs no disk).
void FillMailFile() {
  ReplaceFile(kMailFile, "");
  ASSERT_EQ(truncate(kMailFile, kMailSlots * kMailRecordSize), 0);
}

void FreeMailSlot(int64_t slot) {
  ASSERT_EQ(WriteAt(kMailFile, slot * kMailRecordSize + kMailReadFlagOffset, std::string(1, '\1')), 0);
}

TEST_F(LeagueDeliveryTest, AFullMailFileKeepsTheMailsForALaterToss) {
  WriteSlots({{1, Virus("H1", "Charlie", 10)}});
  FillMailFile();
  LeaguePacket p = FromBoardB(10);
  p.mails = {MailTo("Charlie", "Bravo"), MailTo("Charlie", "Delta")};
  Deliver(p);
  uint64_t before = file_bytes_read;
  std::vector<std::string> report = Toss();
  EXPECT_LE(file_bytes_read - before,
            static_cast<uint64_t>(kMailSlots * kMailRecordSize) + 64 * 1024 + 4 * 1024 * 1024)
      << "mail.dat is read once";
  EXPECT_TRUE(FilesIn("in").empty()) << "the packet is applied; its mails wait in league.dat";
  EXPECT_EQ(State().pending.size(), 2u);
  std::string all;
  for (const std::string& line : report) all += line + "\n";
  EXPECT_NE(all.find("0 mails delivered, 2 waiting for room in mail.dat"), std::string::npos) << all;
  EXPECT_NE(all.find("mail.dat is full: 2 league mails wait"), std::string::npos) << all;

  // A toss with nothing in the inbound still tries them: one fits now.
  FreeMailSlot(7);
  Toss();
  EXPECT_EQ(State().pending.size(), 1u);
  FreeMailSlot(9000);
  Toss();
  EXPECT_TRUE(State().pending.empty());
  std::vector<MailRecord> mails = UnreadMails();
  ASSERT_EQ(mails.size(), 2u);
  EXPECT_EQ(mails[0].sender.Get(), "Bravo@Board B");
  EXPECT_EQ(mails[1].sender.Get(), "Delta@Board B");
}

// Set aside, a packet is never applied: put back with zeldata league retry
// once the cause is mended, its mails are delivered even though a newer
// packet from the board was applied meanwhile, whose ranking stays.
TEST_F(LeagueDeliveryTest, ASetAsidePacketPutBackDeliversItsMails) {
  WriteSlots({{1, Virus("H1", "Charlie", 10)}});
  auto configure = [&](const std::string& other_name) {
    ReplaceFile(kLeagueConfigFile,
                "board = \"Board A\"\naddress = \"2:100/1\"\noutbound = \"out\"\ninbound = \"in\"\n"
                "[[link]]\naddress = \"2:100/2\"\n[[link]]\naddress = \"2:100/3\"\nname = \"" +
                    other_name + "\"\n");
    ASSERT_TRUE(ParseLeagueConfig(ReadFile(kLeagueConfigFile), &config, nullptr));
  };
  configure("Board C");
  LeaguePacket clash = FromBoardB(10);
  clash.board = "Board C";  // the name league.toml gives another link
  clash.mails = {MailTo("Charlie", "Bravo")};
  Deliver(clash);
  Toss();
  ASSERT_EQ(FilesIn("in/bad").size(), 1u);
  EXPECT_TRUE(UnreadMails().empty());

  Deliver(FromBoardB(11));
  Toss();
  // The sysop mends league.toml (the other link's name was wrong) and puts
  // the packet back.
  configure("Board D");
  std::vector<std::string> report;
  EXPECT_EQ(LeagueRetry(config, &report), 1);
  EXPECT_TRUE(FilesIn("in/bad").empty());
  Toss();
  EXPECT_TRUE(FilesIn("in").empty());
  std::vector<MailRecord> mails = UnreadMails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].sender.Get(), "Bravo@Board C");
  EXPECT_EQ(State().boards.at(0).last_sequence, 11u) << "the newer ranking stands";

  // Put back a second time, it is applied already and only dropped.
  Deliver(clash);
  Toss();
  EXPECT_EQ(UnreadMails().size(), 1u);
}

// A packet the mailer sent, though the session died before it was taken
// out of the outbound, goes again inside the next packet. Its mails keep
// the number of the first packet that carried them, and a board that
// applied that one (or a newer) takes them as delivered.
TEST_F(LeagueDeliveryTest, AMailCarriedAgainAfterASessionDiedIsDeliveredOnce) {
  WriteSlots({{1, Virus("H1", "Charlie", 10)}});
  UseConfig("name = \"Board B\"\n");
  ASSERT_EQ(QueueLeagueMail("Charlie", "Bravo", "Board B", {"hello"}), LeagueMailResult::Queued);
  Export();
  ASSERT_EQ(Waiting().size(), 1u);
  const LeaguePacket first = ReadPacket("out/" + Waiting()[0]);
  ASSERT_EQ(first.mails.size(), 1u);
  EXPECT_EQ(first.mails[0].first_packet, first.sequence);
  Export();  // the first is still in the outbound: replaced
  ASSERT_EQ(Waiting().size(), 1u);
  const LeaguePacket again = ReadPacket("out/" + Waiting()[0]);
  EXPECT_GT(again.sequence, first.sequence);
  ASSERT_EQ(again.mails.size(), 1u);
  EXPECT_EQ(again.mails[0].first_packet, first.sequence);

  // Board B's packet 10 came; its packet 20 brings that mail again, a new
  // one, and one of a board that does not number its mails (version 2).
  auto mail = [](const std::string& from, uint32_t first_packet, const std::string& line) {
    LeagueMail m = MailTo("Charlie", from);
    m.first_packet = first_packet;
    m.lines = {line};
    return m;
  };
  LeaguePacket p10 = FromBoardB(10);
  p10.mails = {mail("Bravo", 10, "first sent in 10")};
  Deliver(p10);
  Toss();
  LeaguePacket p20 = FromBoardB(20);
  p20.mails = {p10.mails[0], mail("Delta", 20, "first sent in 20"), mail("Echo", 0, "not numbered")};
  Deliver(p20);
  std::string told;
  for (const std::string& line : Toss()) told += line + "\n";
  std::vector<std::string> lines;
  for (const MailRecord& m : UnreadMails()) lines.push_back(m.text_lines[0].Get());
  EXPECT_EQ(lines, (std::vector<std::string>{"first sent in 10", "first sent in 20", "not numbered"}));
  EXPECT_NE(told.find("2 mails delivered, 0 bounced, 1 carried again"), std::string::npos) << told;
}

// A packet set aside and put back after a newer packet of its board was
// applied: the mails that newer packet carried again (the session that
// sent the old one died before the sender learned so) are not delivered a
// second time, whichever of the two came first; the rest are.
TEST_F(LeagueDeliveryTest, ASetAsidePacketPutBackSkipsTheMailsAnotherPacketCarried) {
  WriteSlots({{1, Virus("H1", "Charlie", 10)}});
  auto mail = [](const std::string& line, uint32_t first_packet) {
    LeagueMail m = MailTo("Charlie", "Bravo");
    m.first_packet = first_packet;
    m.lines = {line};
    return m;
  };
  // Packet 30 names itself as another link is named: set aside until the
  // sysop mends league.toml.
  auto set_aside = [&](LeaguePacket p) {
    UseConfig("[[link]]\naddress = \"2:100/3\"\nname = \"Board B\"\n");
    Deliver(p);
    Toss();
    ASSERT_EQ(FilesIn("in/bad").size(), 1u);
    UseConfig("");
  };
  auto lines = [] {
    std::vector<std::string> shown;
    for (const MailRecord& m : UnreadMails()) shown.push_back(m.text_lines[0].Get());
    return shown;
  };
  auto retry = [&] {
    std::vector<std::string> report;
    EXPECT_EQ(LeagueRetry(config, &report), 1);
    std::string told;
    for (const std::string& line : Toss()) told += line + "\n";
    EXPECT_TRUE(FilesIn("in").empty());
    return told;
  };

  // Packet 10 applied; 30 set aside carries 10's mail again and two of
  // its own; 40, applied, carries one of 30's again and one of its own.
  LeaguePacket p10 = FromBoardB(10);
  p10.mails = {mail("a, first in 10", 10)};
  Deliver(p10);
  Toss();
  LeaguePacket p30 = FromBoardB(30);
  p30.mails = {p10.mails[0], mail("b, first in 30", 30), mail("c, first in 30", 30)};
  set_aside(p30);
  LeaguePacket p40 = FromBoardB(40);
  p40.mails = {p30.mails[1], mail("d, first in 40", 40)};
  Deliver(p40);
  Toss();
  EXPECT_EQ(lines(), (std::vector<std::string>{"a, first in 10", "b, first in 30", "d, first in 40"}));
  // Put back: only c, which no other packet brought, is new.
  std::string told = retry();
  EXPECT_EQ(lines(), (std::vector<std::string>{"a, first in 10", "b, first in 30", "d, first in 40",
                                               "c, first in 30"}));
  EXPECT_NE(told.find("1 mails delivered, 0 bounced, 2 carried again (delivered with another "
                      "packet)"),
            std::string::npos)
      << told;
  EXPECT_EQ(State().boards.at(0).last_sequence, 40u) << "the newer ranking stands";
  // c is known as delivered now: a later packet carrying 30's mails again
  // (as far as c) brings nothing new.
  LeaguePacket p50 = FromBoardB(50);
  p50.mails = {p30.mails[1], p30.mails[2], mail("e, first in 50", 50)};
  Deliver(p50);
  Toss();
  EXPECT_EQ(lines().size(), 5u);
  EXPECT_EQ(lines().back(), "e, first in 50");
  // A board that does not number its mails (version 2) has each delivered.
  LeaguePacket p60 = FromBoardB(60);
  p60.mails = {mail("f, not numbered", 0)};
  set_aside(p60);
  LeaguePacket p70 = FromBoardB(70);
  p70.mails = {mail("f, not numbered", 0)};
  Deliver(p70);
  Toss();
  retry();
  EXPECT_EQ(lines().size(), 7u);
}

// league.dat keeps the delivered mails of a board's 64 newest first
// packets; an older one, carried again after that, is forgotten.
TEST_F(LeagueDeliveryTest, TheDeliveredMailsOfABoardsNewestFirstPacketsAreKept) {
  WriteSlots({{1, Virus("H1", "Charlie", 10)}});
  for (uint32_t sequence = 1; sequence <= kMaxDeliveredGroups + 6; ++sequence) {
    LeaguePacket p = FromBoardB(sequence);
    LeagueMail m = MailTo("Charlie", "Bravo");
    m.first_packet = sequence;
    p.mails = {m, m};
    Deliver(p);
    Toss();
  }
  std::vector<DeliveredGroup> kept = State().delivered;
  ASSERT_EQ(kept.size(), kMaxDeliveredGroups);
  for (size_t i = 0; i < kept.size(); ++i)
    EXPECT_EQ(kept[i], (DeliveredGroup{{2, 100, 2}, static_cast<uint32_t>(7 + i), 2}));
}

// Mail queued for a link dropped from league.toml comes back to its
// sender with a notice, and our packet for that link leaves the outbound
// so that it cannot go after all.
TEST_F(LeagueDeliveryTest, MailForARemovedLinkComesBackToItsSender) {
  WriteSlots({{1, Virus("H1", "Alpha", 10)}});
  UseConfig("name = \"Board B\"\n");
  ASSERT_EQ(QueueLeagueMail("Alpha", "Bravo", "Board B", {"hello"}), LeagueMailResult::Queued);
  Export();
  ASSERT_EQ(Waiting().size(), 1u);
  ReplaceFile(kLeagueConfigFile,
              "board = \"Board A\"\naddress = \"2:100/1\"\noutbound = \"out\"\ninbound = \"in\"\n");
  ParseLeagueConfig(ReadFile(kLeagueConfigFile), &config, nullptr);
  Export();
  EXPECT_TRUE(Waiting().empty());
  EXPECT_EQ(ReadFile("out/00640002.flo"), "");
  EXPECT_TRUE(Queue().empty());
  std::vector<MailRecord> mails = UnreadMails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].recipient.Get(), "Alpha");
  EXPECT_EQ(mails[0].sender.Get(), "Zelvina");
  EXPECT_EQ(mails[0].text_lines[0].Get(), "Your mail to Bravo came back:");
  EXPECT_EQ(mails[0].text_lines[1].Get(), "2:100/2 is no longer in our league.");
  EXPECT_NE(ReadFile(kSysopLogFile).find("goes back to its sender"), std::string::npos);
}

// With a secret, only a packet signed under it is taken: unsigned,
// signed under another secret, or changed after signing, it is set aside.
// A sequence number too far ahead of its packet's date is refused too.
TEST_F(LeagueDeliveryTest, ALinkWithASecretTakesOnlyItsSignedPackets) {
  const std::string secret = "correct horse battery staple";
  UseConfig("secret = \"" + secret + "\"\n");
  const uint32_t late = static_cast<uint32_t>(SecondsSince2025(2026, 12, 22) + 3 * 86400);
  const struct {
    const char* what;
    std::string bytes;
    const char* why;  // nullptr: taken
  } cases[] = {
      {"unsigned", EncodeLeaguePacket(FromBoardB(10)), "not signed"},
      {"another secret", EncodeLeaguePacket(FromBoardB(10), "an impostor's guess at it"),
       "does not verify"},
      {"changed after signing",
       [&] {
         std::string b = EncodeLeaguePacket(FromBoardB(10), secret);
         b[b.size() - 1] ^= 1;
         return b;
       }(),
       "does not verify"},
      {"sequence beyond its date", EncodeLeaguePacket(FromBoardB(late), secret), "ahead of time"},
      {"signed", EncodeLeaguePacket(FromBoardB(10), secret), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all("in");
    std::filesystem::create_directories("in");
    ReplaceFile("in/" + PacketFileName({2, 100, 2}, {2, 100, 1}, 10), c.bytes);
    std::vector<std::string> report = Toss();
    std::string all;
    for (const std::string& line : report) all += line + "\n";
    EXPECT_EQ(all.find("unauthenticated"), std::string::npos) << all;
    if (c.why) {
      EXPECT_NE(all.find(c.why), std::string::npos) << all;
      EXPECT_EQ(FilesIn("in/bad").size(), 1u);
      EXPECT_TRUE(State().boards.empty());
    } else {
      EXPECT_TRUE(FilesIn("in").empty()) << all;
      ASSERT_EQ(State().boards.size(), 1u);
    }
  }
  // Our packets to the link carry the MAC under the same secret.
  Export();
  std::string bytes = ReadFile("out/" + Waiting().at(0));
  EXPECT_TRUE(PacketMacValid(bytes, secret));
  EXPECT_FALSE(PacketMacValid(bytes, "correct horse battery stapl3"));
}

}  // namespace
