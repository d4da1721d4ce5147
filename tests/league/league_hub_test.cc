// A league grown through a hub: three boards in directories of one test,
// the mailer played by moving the files each flow file names into the
// other board's inbound. The spokes link only to the hub.
#include <gtest/gtest.h>

#include <map>

#include "community/mail.h"
#include "community/news.h"
#include "league/league_state.h"
#include "records/le_fields.h"
#include "tests/league/league_fixture.h"

namespace {

struct Board {
  std::string dir, name, address;
  FtnAddress ftn;
};

class LeagueHubTest : public LeagueDir {
 public:
  void SetUp() override {
    LeagueDir::SetUp();
    root = std::filesystem::current_path().string();
    hub = {"hub", "Hub Board", "2:100/10", {2, 100, 10}};
    spokes = {{"a", "Spoke A", "2:100/11", {2, 100, 11}},
              {"b", "Spoke B", "2:100/12", {2, 100, 12}},
              {"c", "Spoke C", "2:100/13", {2, 100, 13}}};
    std::string hub_links;
    for (const Board& s : spokes) {
      hub_links += "[[link]]\naddress = \"" + s.address + "\"\nsecret = \"" + Secret(s) + "\"\n";
      Write(s, "[[link]]\naddress = \"" + hub.address + "\"\nhub = true\nsecret = \"" + Secret(s) +
                   "\"\n");
    }
    Write(hub, "hub = true\n" + hub_links);
  }
  void TearDown() override {
    Enter("");
    LeagueDir::TearDown();
  }
  static std::string Secret(const Board& spoke) { return "a secret of " + spoke.name + " and the hub"; }
  void Write(const Board& b, const std::string& links) {
    std::filesystem::create_directories(root + "/" + b.dir + "/out");
    std::filesystem::create_directories(root + "/" + b.dir + "/in");
    ReplaceFile(root + "/" + b.dir + "/" + kLeagueConfigFile,
                "board = \"" + b.name + "\"\naddress = \"" + b.address +
                    "\"\noutbound = \"out\"\ninbound = \"in\"\n" + links);
    Enter(b.dir);
  }
  void Enter(const std::string& dir) {
    std::filesystem::current_path(root + "/" + dir);
    if (!dir.empty()) {
      ASSERT_TRUE(ParseLeagueConfig(ReadFile(kLeagueConfigFile), &config, nullptr));
    }
  }
  // The mailer: every file a board's flow files name goes to the board it
  // is addressed to.
  void Carry(const Board& from) {
    std::vector<const Board*> all = {&hub};
    for (const Board& s : spokes) all.push_back(&s);
    for (const Board* to : all) {
      std::string flow = root + "/" + from.dir + "/out/" + FlowFileName(to->ftn);
      std::string text = ReadFile(flow);
      for (const std::string& line : SplitTextLines(text)) {
        if (line.size() < 2 || line[0] != '^') continue;
        std::string path = line.substr(1);
        std::filesystem::rename(path, root + "/" + to->dir + "/in/" +
                                          std::filesystem::path(path).filename().string());
      }
      std::remove(flow.c_str());
    }
  }
  // One round: each spoke exports, the hub tosses and exports, each spoke
  // tosses.
  void Round() {
    for (const Board& s : spokes) {
      Enter(s.dir);
      Export();
      Carry(s);
    }
    Enter(hub.dir);
    Toss();
    Export();
    Carry(hub);
    for (const Board& s : spokes) {
      Enter(s.dir);
      Toss();
    }
  }
  static std::vector<MailRecord> Unread() {
    std::vector<MailRecord> unread;
    for (const MailRecord& m : DecodeRecords(ReadFile(kMailFile), kMailRecordSize, DecodeMail))
      if (m.read_flag == 0 && !m.recipient.Get().empty()) unread.push_back(m);
    return unread;
  }

  std::string root;
  Board hub;
  std::vector<Board> spokes;
};

TEST_F(LeagueHubTest, SpokesRankEveryBoardAndMailCrossesTheHubOnce) {
  std::map<std::string, int32_t> sizes = {{"a", 700}, {"b", 700}, {"c", 300}};
  for (const Board& s : spokes) {
    Enter(s.dir);
    WriteSlots({{1, Virus("H", "Virus " + s.name.substr(6), sizes[s.dir])}});
  }
  Enter(hub.dir);
  WriteSlots({{1, Virus("H", "Hubby", 900)}});
  Round();
  Round();  // the hub forwards what it heard in the first round

  // Every board ranks all four boards' viruses in the same order (equal
  // sizes by board name).
  std::vector<std::string> expected = {"Hubby", "Virus A", "Virus B", "Virus C"};
  std::vector<const Board*> all = {&hub, &spokes[0], &spokes[1], &spokes[2]};
  for (const Board* b : all) {
    SCOPED_TRACE(b->name);
    Enter(b->dir);
    std::vector<std::string> names;
    for (const LeagueVirus& v : LeagueRanking()) names.push_back(v.name);
    EXPECT_EQ(names, expected);
  }

  // A spoke writes to a board it never linked with: the mail goes by the
  // hub and arrives once, from NAME@BOARD of its own board; the reply
  // goes back the same way.
  Enter("a");
  ASSERT_EQ(QueueLeagueMail("Virus A", "virus c", "spoke c", {"hello over the hub"}),
            LeagueMailResult::Queued);
  ASSERT_EQ(QueueLeagueMail("Virus A", "Nobody", "Spoke C", {"lost"}), LeagueMailResult::Queued);
  Round();
  Round();
  Enter("c");
  std::vector<MailRecord> mails = Unread();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].sender.Get(), "Virus A@Spoke A");
  EXPECT_EQ(mails[0].text_lines[0].Get(), "hello over the hub");
  Enter("b");
  EXPECT_TRUE(Unread().empty()) << "no other spoke sees it";
  Enter("hub");
  EXPECT_TRUE(Unread().empty());
  Enter("a");
  mails = Unread();
  ASSERT_EQ(mails.size(), 1u) << "the mail to a name Spoke C does not know comes back";
  EXPECT_EQ(mails[0].sender.Get(), "Zelvina");
  EXPECT_EQ(mails[0].text_lines[1].Get(), "no virus of that name plays on Spoke C.");
  // Later rounds carry nothing twice.
  Round();
  Enter("c");
  EXPECT_EQ(Unread().size(), 1u);
  Enter("a");
  EXPECT_EQ(Unread().size(), 1u);
}

// A spoke takes forwarded boards only from a link league.toml marks as its
// hub, and never in place of a board it links with itself; a forwarded
// section keeps the sequence rule of its board of origin.
TEST_F(LeagueHubTest, ForwardedBoardsComeOnlyFromTheHubAndOnlyNewer) {
  Enter("a");
  LeaguePacket from_hub = PacketFrom(hub.ftn, spokes[0].ftn, 50, "Hub Board");
  LeagueSection b;
  b.origin = spokes[1].ftn;
  b.board = "Spoke B";
  b.sequence = 40;
  b.year = 2026;
  b.month = 12;
  b.day = 22;
  b.viruses = {{"Bravo", "", 500, 2, false}};
  from_hub.forwarded = {b};
  // The link's secret signs it.
  ReplaceFile("in/" + PacketFileName(hub.ftn, spokes[0].ftn, 50),
              EncodeLeaguePacket(from_hub, Secret(spokes[0])));
  Toss();
  LeagueState state = State();
  ASSERT_NE(FindBoard(state, spokes[1].ftn), nullptr);

  // An older section of that board, in a newer hub packet, changes nothing.
  LeaguePacket older = from_hub;
  older.sequence = 51;
  older.forwarded[0].sequence = 39;
  older.forwarded[0].viruses = {{"Older", "", 1, 1, false}};
  ReplaceFile("in/" + PacketFileName(hub.ftn, spokes[0].ftn, 51),
              EncodeLeaguePacket(older, Secret(spokes[0])));
  Toss();
  std::vector<std::string> names;
  for (const LeagueVirus& v : LeagueRanking()) names.push_back(v.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Bravo"}));

  // Without hub = true for the link, its forwarded boards are ignored.
  Write(spokes[0], "[[link]]\naddress = \"" + hub.address + "\"\nsecret = \"" +
                       Secret(spokes[0]) + "\"\n");
  std::filesystem::remove(kLeagueStateFile);
  ReplaceFile("in/" + PacketFileName(hub.ftn, spokes[0].ftn, 52),
              EncodeLeaguePacket(from_hub, Secret(spokes[0])));
  std::vector<std::string> report = Toss();
  EXPECT_EQ(State().boards.size(), 1u) << "the hub's own section only";
  std::string all;
  for (const std::string& line : report) all += line;
  EXPECT_NE(all.find("does not make it our hub"), std::string::npos) << all;
}

}  // namespace
