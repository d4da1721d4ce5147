// The league over the real mailer: two boards' binkd on loopback carry
// what each board leaves in its outbound to the other board's inbound.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <functional>
#include <map>
#include <sstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "community/mail.h"
#include "league/packet.h"
#include "records/player.h"
#include "tests/e2e/harness_mailer.h"
#include "tests/e2e/harness_visit.h"

namespace e2e {
namespace {

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

class LeagueMailer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (BinkdBinary().empty()) {
      GTEST_SKIP() << "binkd is not installed (scripts/deps.sh installs the Debian package)";
    }
    std::string error;
    ASSERT_TRUE(mailers.StartServer(&error)) << error;
  }
  void TearDown() override {
    if (HasFailure()) std::cout << mailers.Logs();
  }
  void Poll() {
    std::string error;
    ASSERT_TRUE(mailers.PollOnce(&error)) << error;
  }
  LoopbackMailers mailers;
};

// The configurations themselves: a file named in a flow file with '^' goes
// across in a password session, lands in the protected inbound, and leaves
// the sender's outbound with its flow file; one session carries both ways.
TEST_F(LeagueMailer, FlowFilesCrossBothWaysInOneProtectedSession) {
  const Mailer& a = mailers.a();
  const Mailer& b = mailers.b();
  WriteAll(a.root + "/from-a.bin", std::string("A to B\0\x01\xFF", 9));
  WriteAll(a.FlowFile(b), "^" + a.root + "/from-a.bin\n");
  WriteAll(b.root + "/from-b.bin", "B to A");
  WriteAll(b.FlowFile(a), "^" + b.root + "/from-b.bin\n");

  Poll();

  EXPECT_EQ(ReadAll(b.Inbound() + "/from-a.bin"), std::string("A to B\0\x01\xFF", 9));
  EXPECT_EQ(ReadAll(a.Inbound() + "/from-b.bin"), "B to A");
  for (const std::string& gone : {a.root + "/from-a.bin", a.FlowFile(b),
                                  b.root + "/from-b.bin", b.FlowFile(a)}) {
    EXPECT_FALSE(Exists(gone)) << gone;
  }
  EXPECT_TRUE(std::filesystem::is_empty(a.UnprotectedInbound()));
  EXPECT_TRUE(std::filesystem::is_empty(b.UnprotectedInbound()));
}

// --- Two boards in a league ---

constexpr char kAlpha[] = "Alpha Board";
constexpr char kBravo[] = "Bravo Board";

Player Virus(const std::string& alias, const std::string& name, int32_t max_size, int level,
             bool dead = false) {
  Player p = KnownPlayer(alias, name);
  p.max_size = max_size;
  p.size = dead ? 0 : max_size;
  p.stealth_level = static_cast<uint8_t>(level);
  p.dead = dead ? 1 : 0;
  return p;
}

std::string LeagueToml(const std::string& board, const Mailer& self, const std::string& link_board,
                       const Mailer& link) {
  return "board = \"" + board + "\"\naddress = \"" + self.address + "\"\noutbound = \"" +
         self.Outbound() + "\"\ninbound = \"" + self.Inbound() + "\"\n\n[[link]]\naddress = \"" +
         link.address + "\"\nname = \"" + link_board + "\"\n";
}

// The league packets in a directory, by name.
std::vector<std::string> PacketsIn(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ignored)) {
    std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name.size() > 4 && name.substr(name.size() - 4) == ".zlp") {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Every file of a game directory with its bytes, but for the sysop log and
// the lock files (which hold nothing).
// Polls a condition of the files every 20 ms for up to ten seconds.
bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    usleep(20 * 1000);
  }
  return done();
}

std::map<std::string, std::string> Snapshot(const GameDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    if (!entry.is_regular_file()) continue;
    std::string name = std::filesystem::relative(entry.path(), dir.path()).string();
    if (name == "zelvina.log" || name.ends_with(".lck")) continue;
    files[name] = ReadAll(entry.path().string());
  }
  return files;
}

// The lines of a text that name a virus, in their order.
std::vector<std::string> LinesNaming(const std::string& text, const std::vector<std::string>& names) {
  std::vector<std::string> found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    for (const std::string& name : names) {
      if (line.find(name) != std::string::npos) found.push_back(line);
    }
  }
  return found;
}

// The unread messages of a game's mail.dat.
std::vector<MailRecord> UnreadMail(const GameDir& dir) {
  std::string file = dir.Read(kMailFile);
  std::vector<MailRecord> unread;
  for (size_t at = 0; at + kMailRecordSize <= file.size(); at += kMailRecordSize) {
    MailRecord record = DecodeMail(std::string_view(file).substr(at, kMailRecordSize));
    if (record.read_flag == 0) unread.push_back(record);
  }
  return unread;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The one unread message a board holds: its receiver, its sender (in any
// letter case) and its text of one line.
void ExpectOnlyMail(const GameDir& dir, const std::string& to, const std::string& from,
                    const std::string& line) {
  std::vector<MailRecord> unread = UnreadMail(dir);
  ASSERT_EQ(unread.size(), 1u);
  EXPECT_EQ(unread[0].recipient.Get(), to);
  EXPECT_EQ(Upper(unread[0].sender.Get()), Upper(from));
  EXPECT_EQ(unread[0].text_lines[0].Get(), line);
  EXPECT_EQ(unread[0].text_lines[1].Get(), "");
}

// A caller of a board writes one line of mail from the main menu's W to a
// NAME@BOARD address and quits.
void WriteMailInGame(GameDir& dir, const std::string& alias, const std::string& to,
                     const std::string& line) {
  Door door(dir, CallerOptions(alias));
  ASSERT_TRUE(EnterAsKnownVirus(door)) << VisibleText(door.Output());
  door.Send("W");
  ASSERT_TRUE(WaitForVisible(door, "Send mail to whom? "));
  door.Send(to + "\r");
  ASSERT_TRUE(WaitForVisible(door, "You have 15 lines.")) << VisibleText(door.Output());
  door.Send(line + "\r\r");
  ASSERT_TRUE(WaitForVisible(door, "; it leaves with the next league mail.")) << VisibleText(door.Output());
  ASSERT_TRUE(PlayUntil(door, kMainMenuPrompt, {{"[Press Any Key]", " "}}));
  ASSERT_TRUE(QuitFromMainMenu(door));
}

// Board A (Alpha, whose binkd listens) and board B (Bravo, whose binkd
// polls), each a game directory with players and a league.toml naming the
// other as its link.
class TwoBoards : public LeagueMailer {
 protected:
  void SetUp() override {
    LeagueMailer::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (GameDir* dir : {&alpha, &bravo}) {
      WriteMaintStamp(*dir);
      dir->InstallShippedData();
    }
    alpha.Write("league.toml", LeagueToml(kAlpha, mailers.a(), kBravo, mailers.b()));
    bravo.Write("league.toml", LeagueToml(kBravo, mailers.b(), kAlpha, mailers.a()));
  }
  void TearDown() override {
    LeagueMailer::TearDown();
    if (HasFailure()) std::cout << "--- tools\n" << transcript;
  }
  // zeldata in a board's directory; must end with exit code 0.
  std::string Zeldata(const GameDir& dir, const std::vector<std::string>& args) {
    std::string arguments;
    for (const std::string& a : args) arguments += (arguments.empty() ? "" : " ") + a;
    std::string output;
    int exit_code = RunZeldata(dir, arguments, output);
    transcript += "$ (" + dir.path() + ") zeldata " + arguments + "\n" + output;
    EXPECT_EQ(exit_code, 0) << "zeldata " << arguments << " in " << dir.path() << ":\n" << output;
    return output;
  }
  // One board's packet to the other: export there, a session, toss here.
  void Carry(const GameDir& from, const GameDir& to) {
    Zeldata(from, {"league", "export"});
    Poll();
    Zeldata(to, {"league", "toss"});
  }
  // The league ranking's lines on a board that name any of the viruses.
  std::vector<std::string> TopLines(const GameDir& dir, const std::vector<std::string>& names) {
    return LinesNaming(Zeldata(dir, {"league", "top"}), names);
  }
  GameDir alpha, bravo;
  std::string transcript;
};

// Both boards export, one binkd session carries both packets, both toss,
// and each board's `league top` ranks all four viruses by maximum size,
// the dead one included, each with its own board.
TEST_F(TwoBoards, PacketsCrossBothWaysAndBothBoardsRankEveryVirusBiggestFirst) {
  WritePlayers(alpha, {{1, Virus("Alice", "Blob", 5000, 4)}, {2, Virus("Anna", "Ooze", 150, 1)}});
  WritePlayers(bravo, {{1, Virus("Bert", "Gunk", 3000, 3)}, {2, Virus("Bill", "Slag", 9000, 5, true)}});

  Zeldata(alpha, {"league", "export"});
  Zeldata(bravo, {"league", "export", bravo.path()});  // DIR given instead of the current one
  // Each packet waits in the outbound, named in the link's flow file as a
  // file to delete once sent.
  for (const Mailer* from : {&mailers.a(), &mailers.b()}) {
    const Mailer& to = from == &mailers.a() ? mailers.b() : mailers.a();
    std::vector<std::string> waiting = PacketsIn(from->Outbound());
    ASSERT_EQ(waiting.size(), 1u) << from->Outbound();
    EXPECT_EQ(ReadAll(from->FlowFile(to)), "^" + from->Outbound() + "/" + waiting[0] + "\n");
  }

  Poll();

  EXPECT_TRUE(PacketsIn(mailers.a().Outbound()).empty());
  EXPECT_TRUE(PacketsIn(mailers.b().Outbound()).empty());
  ASSERT_EQ(PacketsIn(mailers.a().Inbound()).size(), 1u);
  ASSERT_EQ(PacketsIn(mailers.b().Inbound()).size(), 1u);
  Zeldata(alpha, {"league", "toss"});
  Zeldata(bravo, {"league", "toss"});
  EXPECT_TRUE(PacketsIn(mailers.a().Inbound()).empty());
  EXPECT_TRUE(PacketsIn(mailers.b().Inbound()).empty());
  EXPECT_FALSE(Exists(mailers.a().Inbound() + "/bad"));
  EXPECT_FALSE(Exists(mailers.b().Inbound() + "/bad"));

  const std::vector<std::string> names = {"Slag", "Blob", "Gunk", "Ooze"};  // biggest first
  const std::vector<std::string> boards = {kBravo, kAlpha, kBravo, kAlpha};
  for (GameDir* dir : {&alpha, &bravo}) {
    std::vector<std::string> lines = LinesNaming(Zeldata(*dir, {"league", "top"}), names);
    ASSERT_EQ(lines.size(), names.size()) << "in " << dir->path();
    for (size_t i = 0; i < names.size(); ++i) {
      EXPECT_NE(lines[i].find(names[i]), std::string::npos) << i << ": " << lines[i];
      EXPECT_NE(lines[i].find(boards[i]), std::string::npos) << i << ": " << lines[i];
    }
  }
}

// An export run again before the mailer called replaces the packet that
// waits for the link: one packet and one line for it in the flow file;
// other mail the sysop's tools left in the same flow file goes too.
TEST_F(TwoBoards, ExportRunTwiceBeforeTheSessionSendsOnePacket) {
  WritePlayers(alpha, {{1, Virus("Alice", "Blob", 5000, 4)}});
  const Mailer& a = mailers.a();
  const Mailer& b = mailers.b();
  WriteAll(a.root + "/netmail.pkt", "other mail for the same node");
  WriteAll(a.FlowFile(b), "^" + a.root + "/netmail.pkt\n");

  Zeldata(alpha, {"league", "export"});
  std::vector<std::string> first = PacketsIn(a.Outbound());
  WritePlayers(alpha, {{1, Virus("Alice", "Blob", 7000, 5)}});
  Zeldata(alpha, {"league", "export"});
  std::vector<std::string> second = PacketsIn(a.Outbound());
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(ReadAll(a.FlowFile(b)),
            "^" + a.root + "/netmail.pkt\n^" + a.Outbound() + "/" + second[0] + "\n");

  Poll();

  EXPECT_EQ(PacketsIn(b.Inbound()), second);
  EXPECT_EQ(ReadAll(b.Inbound() + "/netmail.pkt"), "other mail for the same node");
  Zeldata(bravo, {"league", "toss"});
  std::vector<std::string> lines = TopLines(bravo, {"Blob"});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("7000"), std::string::npos) << lines[0];
}

// A packet cut short on the way is set aside in the inbound's bad/ folder
// as it came, with a line in the sysop log naming it, and nothing else of
// the board changes: not its league state, not the mail waiting there
// (the packet carried a mail too). The next whole packet is taken.
TEST_F(TwoBoards, PacketCutShortIsSetAsideAndChangesNothing) {
  WritePlayers(alpha, {{1, Virus("Alice", "Blob", 5000, 4)}});
  WritePlayers(bravo, {{1, Virus("Bert", "Gunk", 3000, 3)}});
  const Mailer& a = mailers.a();
  const Mailer& b = mailers.b();
  Carry(alpha, bravo);  // Bravo knows Alpha already
  MailRecord local = BlankMail();
  local.recipient.Set("GUNK");
  local.sender.Set("SLAG");
  local.topic.Set("Hi");
  local.text_lines[0].Set("A message from this board");
  bravo.Write(kMailFile, EncodeMail(local));
  WriteMailInGame(alpha, "Alice", std::string("Gunk@") + kBravo, "Lost on the way");
  if (HasFatalFailure()) return;
  WritePlayers(alpha, {{1, Virus("Alice", "Blob", 8000, 5)}});

  const struct {
    const char* where;
    size_t (*keep)(size_t whole);
  } cuts[] = {
      {"in its header", [](size_t) { return kPacketHeaderSize / 2; }},
      {"in its body", [](size_t whole) { return whole - 1; }},
  };
  for (const auto& cut : cuts) {
    SCOPED_TRACE(std::string("cut ") + cut.where);
    Zeldata(alpha, {"league", "export"});
    std::vector<std::string> waiting = PacketsIn(a.Outbound());
    ASSERT_EQ(waiting.size(), 1u);
    std::string packet = ReadAll(a.Outbound() + "/" + waiting[0]);
    ASSERT_GT(packet.size(), kPacketHeaderSize + 1);
    packet.resize(cut.keep(packet.size()));
    WriteAll(a.Outbound() + "/" + waiting[0], packet);
    Poll();
    ASSERT_EQ(PacketsIn(b.Inbound()), waiting);

    // league.dat may remember the packet as set aside (so that its mails
    // still count once it is mended and put back); nothing else changes.
    std::map<std::string, std::string> before = Snapshot(bravo);
    before.erase("league.dat");
    size_t log_before = bravo.Read("zelvina.log").size();
    Zeldata(bravo, {"league", "toss"});
    EXPECT_TRUE(PacketsIn(b.Inbound()).empty());
    EXPECT_EQ(ReadAll(b.Inbound() + "/bad/" + waiting[0]), packet);
    std::map<std::string, std::string> after = Snapshot(bravo);
    after.erase("league.dat");
    EXPECT_TRUE(after == before) << "the toss of a damaged packet changed the game";
    std::string log = bravo.Read("zelvina.log");
    EXPECT_NE(log.find(waiting[0], log_before), std::string::npos) << log;
    std::vector<std::string> lines = TopLines(bravo, {"Blob"});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("5000"), std::string::npos) << lines[0];
  }

  Carry(alpha, bravo);
  std::vector<std::string> lines = TopLines(bravo, {"Blob"});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("8000"), std::string::npos) << lines[0];
}

// The sysop's way of tossing at once: binkd's exec line runs the toss at
// the end of the session that brought the packet, before binkd is done.
TEST_F(TwoBoards, BinkdExecLineTossesThePacketOnReceipt) {
  WritePlayers(alpha, {{1, Virus("Alice", "Blob", 5000, 4)}});
  mailers.AddConfigLines(false, "exec \"" ZELVINA_BUILD_DIR "/tools/zeldata league toss " +
                                    bravo.path() + "\" *.zlp\n");
  Zeldata(alpha, {"league", "export"});
  Poll();
  EXPECT_TRUE(PacketsIn(mailers.b().Inbound()).empty());
  EXPECT_EQ(TopLines(bravo, {"Blob"}).size(), 1u);
}

// Only a board that proves itself with its session password gets a packet
// into the league's inbound. A genuine packet of Bravo's, offered by a
// caller with a wrong password or none, is refused with the session; one
// from an address Alpha does not list comes in unprotected, into binkd's
// other inbound, where the toss never looks.
TEST_F(TwoBoards, APacketFromACallerWithoutTheSessionPasswordIsNeverTossed) {
  WritePlayers(bravo, {{1, Virus("Bert", "Gunk", 3000, 3)}});
  const Mailer& a = mailers.a();
  const Mailer& b = mailers.b();
  Zeldata(bravo, {"league", "export"});
  std::vector<std::string> packet = PacketsIn(b.Outbound());
  ASSERT_EQ(packet.size(), 1u);
  const struct {
    const char* who;
    std::string address, password;
    bool session;
  } callers[] = {
      {"Bravo's address, a wrong password", b.address, "n0t-the-one", false},
      {"Bravo's address, no password", b.address, "-", false},
      {"an address Alpha does not list, no password", "1:250/99", "-", true},
  };
  for (const auto& caller : callers) {
    SCOPED_TRACE(caller.who);
    std::string error;
    EXPECT_EQ(mailers.PollAs(caller.address, caller.password, &error), caller.session) << error;
    EXPECT_TRUE(PacketsIn(a.Inbound()).empty());
  }
  EXPECT_EQ(PacketsIn(a.UnprotectedInbound()), packet);

  Zeldata(alpha, {"league", "toss"});
  EXPECT_EQ(PacketsIn(a.UnprotectedInbound()), packet);
  EXPECT_TRUE(TopLines(alpha, {"Gunk"}).empty());
}

// The first visit of a new day runs the league's part of the daily pass by
// itself: the packet binkd brought is tossed (the caller finds the other
// board's virus in the game's league ranking at once) and this board's own
// packet waits in the outbound for the next session.
TEST_F(TwoBoards, TheDailyPassOfANewDayTossesAndExports) {
  WritePlayers(alpha, {{1, Virus("Alice", "Blob", 5000, 4)}});
  WritePlayers(bravo, {{1, Virus("Bert", "Gunk", 3000, 3)}});
  Zeldata(alpha, {"league", "export"});
  Poll();
  time_t yesterday = time(nullptr) - 24 * 60 * 60;
  struct tm parts;
  localtime_r(&yesterday, &parts);
  WriteMaintStamp(bravo, parts.tm_mday, parts.tm_mon + 1);
  {
    Door door(bravo, CallerOptions("Bert"));
    ASSERT_TRUE(EnterAsKnownVirus(door)) << VisibleText(door.Output());
    // The league's part runs beside the visit, which does not wait for
    // it: the packet is tossed and ours made while the caller plays.
    ASSERT_TRUE(WaitUntil([&] {
      return PacketsIn(mailers.b().Inbound()).empty() &&
             PacketsIn(mailers.b().Outbound()).size() == 1;
    })) << "the day's league pass did not run";
    door.Send("O");
    ASSERT_TRUE(WaitForVisible(door, "league virii")) << VisibleText(door.Output());
    ASSERT_TRUE(WaitForVisible(door, "Blob")) << VisibleText(door.Output());
    ASSERT_TRUE(PlayUntil(door, kMainMenuPrompt, {{"[Press Any Key]", " "}}));
    ASSERT_TRUE(QuitFromMainMenu(door));
  }
  EXPECT_TRUE(PacketsIn(mailers.b().Inbound()).empty());
  ASSERT_EQ(PacketsIn(mailers.b().Outbound()).size(), 1u);

  Poll();
  Zeldata(alpha, {"league", "toss"});
  EXPECT_EQ(TopLines(alpha, {"Gunk"}).size(), 1u);
}

// --- Mail between the boards ---

// Blob on Alpha writes to Gunk@Bravo Board in the game; the mail crosses,
// Gunk reads it on Bravo from BLOB@Alpha Board and answers it with the
// reader's reply; the answer crosses back and waits for Blob on Alpha.
TEST_F(TwoBoards, MailCrossesToAVirusOnTheOtherBoardAndTheReplyComesBack) {
  WritePlayers(alpha, {{1, Virus("Alice", "Blob", 5000, 4)}});
  WritePlayers(bravo, {{1, Virus("Bert", "Gunk", 3000, 3)}});
  // The board in the address in any letter case, as a caller types it.
  WriteMailInGame(alpha, "Alice", "Gunk@bravo BOARD", "Greetings across the wire");
  if (HasFatalFailure()) return;
  EXPECT_TRUE(UnreadMail(alpha).empty()) << "mail to another board stored here";

  Carry(alpha, bravo);
  ExpectOnlyMail(bravo, "GUNK", std::string("Blob@") + kAlpha, "Greetings across the wire");

  {
    Door door(bravo, CallerOptions("Bert"));
    ASSERT_TRUE(PlayUntil(door, "End of message command: ",
                          {{"[Press Any Key]", " "}, {"esterday's News: ", "C"}}))
        << VisibleText(door.Output());
    std::string screen = VisibleText(door.Output());
    EXPECT_NE(Upper(screen).find(Upper(std::string("From: Blob@") + kAlpha)), std::string::npos)
        << screen;
    EXPECT_NE(screen.find("Greetings across the wire"), std::string::npos) << screen;
    door.Send("R");
    ASSERT_TRUE(WaitForVisible(door, "Quote Previous Message? "));
    door.Send("N");
    ASSERT_TRUE(WaitForVisible(door, "You have 15 lines.")) << VisibleText(door.Output());
    door.Send("Right back at you\r\r");
    ASSERT_TRUE(WaitForVisible(door, "; it leaves with the next league mail.")) << VisibleText(door.Output());
    ASSERT_TRUE(PlayUntil(door, kMainMenuPrompt, {{"[Press Any Key]", " "}}));
    ASSERT_TRUE(QuitFromMainMenu(door));
  }
  EXPECT_TRUE(UnreadMail(bravo).empty()) << "the read mail or the reply stayed on Bravo";

  Carry(bravo, alpha);
  ExpectOnlyMail(alpha, "BLOB", std::string("Gunk@") + kBravo, "Right back at you");
}

// Mail to a name Bravo does not know is not stored there; Bravo's next
// packet brings Blob a short mail from Zelvina that names it.
TEST_F(TwoBoards, MailToANameTheOtherBoardDoesNotKnowComesBackFromZelvina) {
  WritePlayers(alpha, {{1, Virus("Alice", "Blob", 5000, 4)}});
  WritePlayers(bravo, {{1, Virus("Bert", "Gunk", 3000, 3)}});
  WriteMailInGame(alpha, "Alice", std::string("Nobodyhere@") + kBravo, "Is anyone there?");
  if (HasFatalFailure()) return;

  Carry(alpha, bravo);
  EXPECT_TRUE(UnreadMail(bravo).empty());
  Carry(bravo, alpha);

  std::vector<MailRecord> bounce = UnreadMail(alpha);
  ASSERT_EQ(bounce.size(), 1u);
  EXPECT_EQ(bounce[0].recipient.Get(), "BLOB");
  EXPECT_EQ(Upper(bounce[0].sender.Get()), "ZELVINA");
  std::string text;
  for (const auto& line : bounce[0].text_lines) text += line.Get() + "\n";
  EXPECT_NE(Upper(text).find("NOBODYHERE"), std::string::npos) << text;
  EXPECT_NE(Upper(text).find(Upper(kBravo)), std::string::npos) << text;
}

}  // namespace
}  // namespace e2e
