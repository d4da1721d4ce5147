#include "community/spy.h"

#include <gtest/gtest.h>


#include "community/mail.h"
#include "records/le_fields.h"
#include "tests/records/file_events.h"
// The visit fixture of the combat tests: temporary game dir, memory port,
// scripted generator, player file helpers.
#include "tests/combat/combat_fixture.h"

namespace {

// The giver pays the pods that fit plus a fee of one. With 100 pods, a receiver at 65530 and 20
// offered, 65535 - 65530 = 5 fit, so 100 - 5 - 1 = 94 remain. Each amount here leaves the giver at
// least the fee.
TEST(TransferTest, ReceiverStopsAt65535AndTheGiverPaysOnlyWhatFits) {
  struct Case {
    uint16_t giver, receiver;
    int amount;
    uint16_t giver_after, receiver_after;
    int given;
  } cases[] = {
      {10, 0, 0, 9, 0, 0},                 // nothing given still costs the fee
      {2, 0, 1, 0, 1, 1},                  // the whole purse but the fee
      {65535, 0, 65534, 0, 65534, 65534},  // the largest transfer
      {100, 65530, 20, 94, 65535, 5},      // only five fit
      {100, 65535, 50, 99, 65535, 0},      // a full receiver takes none
  };
  for (const Case& c : cases) {
    TransferResult r = SettleTransfer(c.giver, c.receiver, c.amount);
    EXPECT_EQ(r.giver_pods, c.giver_after) << c.giver << " " << c.amount;
    EXPECT_EQ(r.receiver_pods, c.receiver_after) << c.giver << " " << c.amount;
    EXPECT_EQ(r.given, c.given) << c.giver << " " << c.amount;
  }
}

}  // namespace

namespace {

using combat_test::MakeVirus;
using combat_test::StoredSlot;
using combat_test::WriteScores;

class SpyVisit : public combat_test::Visit {
 protected:
  void SetUp() override {
    // The base fixture has to set up the game dir first, because WriteScores below stores its file
    // there.
    combat_test::Visit::SetUp();
    player = MakeVirus("CALLER", "|10Gnasher", 100);
    Player blob = MakeVirus("SECRET SAM", "|13Blob", 321);
    blob.pods = 100;
    blob.last_day = 7;
    blob.last_month = 11;
    blob.last_year = 2026;
    WriteScores({{1, player}, {2, blob}});
  }
  // The unread mail of mail.dat, as "recipient / sender / topic / text".
  static std::vector<std::string> Mail() {
    std::string bytes = combat_test::ReadFile(kMailFile);
    std::vector<std::string> mail;
    for (const MailRecord& m : DecodeRecords(bytes, kMailRecordSize, DecodeMail)) {
      // Only mail not yet read is listed, and of its text only the first line.
      if (m.read_flag == 0)
        mail.push_back(m.recipient.Get() + " / " + m.sender.Get() + " / " + m.topic.Get() +
                       " / " + m.text_lines[0].Get());
    }
    return mail;
  }
};

TEST_F(SpyVisit, SpyingShowsTheHandleForFivePods) {
  player.pods = 5;
  Keys("bLOB\r ");
  SpyOnPlayer();
  EXPECT_EQ(Screen(),
            "Ok, I'll give you someone elses stats for 5 protoplasm pods.\r\n"
            "Who would you like to spy on: bLOB\r\n\r\n"
            "Blob  #2\r\nRealName: SECRET SAM\r\nSize: 321\r\nLast On: 11/7/2026\r\n"
            "Protoplasm Pods: 100\r\n[Press Any Key]" + (std::string(15, '\b') + std::string(15, ' ') + std::string(15, '\b')));
  EXPECT_EQ(player.pods, 0);
}

// A handle stored with screen codes (a BBS alias, or a hand-edited file)
// is shown to the spy as stored.
TEST_F(SpyVisit, AStoredHandleWithScreenCodesShowsThemAsText) {
  Player blob = StoredSlot(2);
  blob.handle.Set("|CLSAM|CR\x1b[2J");
  WriteScores({{1, player}, {2, blob}});
  player.pods = 5;
  Keys("blob\r ");
  SpyOnPlayer();
  EXPECT_NE(Screen().find("\r\nRealName: |CLSAM|CR[2J\r\nSize: 321\r\n"), std::string::npos)
      << Screen();
}

TEST_F(SpyVisit, ServicesThatEndEarlyCostNothing) {
  // The two 16 bit rows guard against cutting the typed number short: 65535 would become -1, and
  // 70000 would become 70000 - 65536 = 4464, which a purse of 5000 could pay. The ten digit number
  // does not even fit into 32 bits.
  struct Case {
    const char* name;
    void (*service)();
    uint16_t pods;
    const char* keys;
    const char* shown;
  } cases[] = {
      {"spy, 4 pods", SpyOnPlayer, 4, " ", "you don't have that much!"},
      {"spy, short name", SpyOnPlayer, 9, "b\r ", "spy on: b\r\n[Press Any Key]"},
      {"spy, unknown", SpyOnPlayer, 9, "Nobody\r ", "Sorry, I couldn't Find that person"},
      {"give, 1 pod", TransferPods, 1, " ", "hence, none to give out."},
      {"give, short name", TransferPods, 9, "\r ", "transfer to: \r\n[Press Any Key]"},
      {"give, to oneself", TransferPods, 9, "gnasher\r ", "to yourself? Fool."},
      {"give, unknown", TransferPods, 9, "Nobody\r ", "Sorry, I couldn't Find that person"},
      {"give, too many", TransferPods, 9, "blob\r9\r ", "You don't have that many."},
      {"give, negative", TransferPods, 9, "blob\r-4\r ", "You don't have that many."},
      {"give, 16 bits of it negative", TransferPods, 9, "blob\r65535\r ",
       "You don't have that many."},
      {"give, 16 bits of it small", TransferPods, 5000, "blob\r70000\r ",
       "You don't have that many."},
      {"give, too long a number", TransferPods, 5000, "blob\r9999999999\r ",
       "You don't have that many."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearSent();
    player.pods = c.pods;
    Keys(c.keys);
    c.service();
    // Every key must have been used, so the dialogue ended at the prompt the case means and not
    // earlier.
    EXPECT_EQ(port_.input_pos, port_.input.size());
    EXPECT_NE(Screen().find(c.shown), std::string::npos) << Screen();
    EXPECT_EQ(player.pods, c.pods);
    EXPECT_EQ(StoredSlot(2).pods, 100);
    EXPECT_TRUE(Mail().empty());
  }
}

// Two pods less the fee allow one to be given, so the offered maximum is 1 and the purse ends at
// 0. The mail names both players without their colour codes.
TEST_F(SpyVisit, TransferOfTheMaximumIsMailedToTheReceiver) {
  player.pods = 2;
  Keys("Blob\r1\r ");
  TransferPods();
  EXPECT_NE(Screen().find("How many can they have [MAX. 1]: 1\r\nSuccess!"), std::string::npos)
      << Screen();
  EXPECT_EQ(player.pods, 0);
  EXPECT_EQ(StoredSlot(2).pods, 101);
  EXPECT_EQ(Mail(), std::vector<std::string>{
                        "Blob / Gnasher / Protoplasm! / My Friend! I just transfered 1 "
                        "protoplams pods to you. ENJOY!"});
}

// What another node does to the receiver's record while this caller types
// the amount.
void (*other_node_change)(Player&) = nullptr;

void OtherNodeActs(MemoryPort& port) {
  ChangeScores([](ScoreFile& file) {
    Player stored = file.image[2];
    other_node_change(stored);
    PutRecord(file, 2, stored);
  });
  port.input += "7\r ";
  port.on_idle = nullptr;
}

TEST_F(SpyVisit, AChangeByAnotherNodeDuringTheDialogueIsKept) {
  player.pods = 20;
  Keys("blob\r");
  other_node_change = [](Player& stored) { stored.pods = 500; };
  port_.on_idle = OtherNodeActs;
  TransferPods();
  // 500 + 7: the gift is added to what the other node stored. Adding to the record as it was when
  // the name was typed would give 107 and lose that change.
  EXPECT_EQ(StoredSlot(2).pods, 507);
  EXPECT_EQ(player.pods, 12);
}

TEST_F(SpyVisit, AReceiverWhoLeftDuringTheDialogueGetsNothing) {
  player.pods = 20;
  Keys("blob\r");
  other_node_change = [](Player& stored) { stored.slot_free = 1; };
  port_.on_idle = OtherNodeActs;
  TransferPods();
  EXPECT_NE(Screen().find("Sorry, I couldn't Find that person"), std::string::npos);
  EXPECT_EQ(StoredSlot(2).pods, 100);
  // A transfer that fails this late costs nothing, not even the fee.
  EXPECT_EQ(player.pods, 20);
  EXPECT_TRUE(Mail().empty());
}

// Another node's save sorts scores.dat: while this caller types the amount,
// the receiver's record moves from slot 2 to slot 3 and a newcomer takes
// slot 2. The pods still reach the receiver, and nobody else.
void ReceiverMoves(MemoryPort& port) {
  // Both records are read before the file is rewritten, so they keep their contents in the new
  // order.
  Player blob = StoredSlot(2);
  Player caller = StoredSlot(1);
  WriteScores({{1, caller}, {2, MakeVirus("NEWCOMER", "Sprout", 500)}, {3, blob}});
  port.input += "7\r ";
  port.on_idle = nullptr;
}

TEST_F(SpyVisit, AReceiverMovedByAnotherNodesSaveStillGetsThePods) {
  player.pods = 20;
  Keys("blob\r");
  port_.on_idle = ReceiverMoves;
  TransferPods();
  EXPECT_NE(Screen().find("Success!"), std::string::npos) << Screen();
  // The receiver is followed to the new slot: 100 + 7 there, and the newcomer in slot 2 keeps 0.
  EXPECT_EQ(StoredSlot(3).pods, 107);
  EXPECT_EQ(StoredSlot(2).pods, 0);
  EXPECT_EQ(player.pods, 12);
  EXPECT_EQ(Mail().size(), 1u);
}

// The giver's purse is stored with the gift: a visit cut off before its
// next save does not keep the pods the receiver already has. The lookup
// reads scores.dat once, and one replace stores both records.
TEST_F(SpyVisit, TheGiversPodsAreStoredWithTheGift) {
  caller.user_alias = "Caller";
  player_slot = 1;
  LoadPlayer();
  ASSERT_TRUE(player_on_file);
  player.pods = 20;  // found this visit, not stored yet
  Keys("blob\r7\r ");
  FileEvents events;
  ASSERT_TRUE(events.Watching());
  TransferPods();
  ASSERT_NE(Screen().find("Success!"), std::string::npos) << Screen();
  EXPECT_EQ(events.Opens(kScoresFile), 1);
  EXPECT_EQ(events.Replaces(kScoresFile), 1);
  EXPECT_EQ(player.pods, 12);
  int givers = 0;
  for (int slot = 1; slot <= 2; ++slot) {
    const Player stored = StoredSlot(slot);
    if (stored.handle.Get() == "CALLER") {
      ++givers;
      EXPECT_EQ(stored.pods, 12);
    } else {
      EXPECT_EQ(stored.pods, 107);
    }
  }
  EXPECT_EQ(givers, 1);
}

TEST_F(SpyVisit, TheOwnRecordUnderAGivenUpNameIsNoReceiver) {
  player.pods = 20;
  player.virus_name.Set("Newname");  // renamed in the exchange this visit
  // The file still says Oldname while the player in memory is Newname, so comparing virus names
  // alone would take the caller for somebody else.
  WriteScores({{1, MakeVirus("CALLER", "Oldname", 100)}});
  Keys("oldname\r ");
  TransferPods();
  EXPECT_NE(Screen().find("to yourself? Fool."), std::string::npos);
  EXPECT_EQ(player.pods, 20);
}

}  // namespace
