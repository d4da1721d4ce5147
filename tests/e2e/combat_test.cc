// Battles and attacks, played through the real binary. The fixtures make
// each outcome certain whatever the generator draws: a target of 1 byte
// falls to any strike, one of two billion kills with its first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/target.h"
#include "community/mail.h"
#include "records/le_fields.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/harness_visit.h"

namespace e2e {
namespace {

// The target goes at index 1 and record 0 stays zeroed, so the level holds a single filled target
// and a fight on it has a known opponent.
void WriteOneTargetLevel(GameDir& dir, const std::string& name, int32_t bytes, int32_t reward) {
  Target records[2] = {};
  records[1].name.Set(name);
  records[1].defeat_line.Set("Nooo, my precious bytes!");
  records[1].victory_line.Set("Go back to the floppy you came from!");
  records[1].bytes = bytes;
  records[1].reward_bytes = reward;
  dir.Write("level1.dat", EncodeTarget(records[0]) + EncodeTarget(records[1]));
}

// The result points into records, so the vector must outlive it and must not be changed meanwhile.
// Slot 0 is not searched, free slots are skipped, and the match is exact: the tests ask for
// "TESTER" although the fixture was made with "Tester".
const Player* Stored(const std::vector<Player>& records, const std::string& handle) {
  for (size_t slot = 1; slot < records.size(); ++slot)
    if (!records[slot].slot_free && records[slot].handle.Get() == handle) return &records[slot];
  return nullptr;
}

// The text of the mail in mail.dat to recipient with topic; "" when none.
std::string MailText(const GameDir& dir, const std::string& recipient, const std::string& topic) {
  std::string bytes = dir.Read(kMailFile);
  for (const MailRecord& m : DecodeRecords(bytes, kMailRecordSize, DecodeMail)) {
    if (m.recipient.Get() == recipient && m.topic.Get() == topic) {
      // A wrong sender fails the test without ending the search, so the caller still gets the text
      // to compare.
      EXPECT_EQ(m.sender.Get(), "Zelvina");
      // The first matching mail wins, and only its first text line is returned.
      return m.text_lines[0].Get();
    }
  }
  return "";
}

// The answers during a fight: key at every fight prompt, Enter (no) at the
// questions of the special files, any key at a pause. A special file met
// instead of a fight leads back to the battle menu, where S scans again.
std::vector<Answer> FightAnswers(const std::string& key) {
  // The "[ ]" entry is what keeps the fight going until it is decided: without it a special file
  // would leave the door waiting at the battle menu.
  return {{"Your Choice: ", key},         {"[ ]", "S"},
          {"[Press Any Key]", " "},       {"Open it? ", "\r"},
          {"to save her? ", "\r"},        {"Listen to him? ", "\r"}};
}

// Quits from the main menu, or lets a dead virus be shown out, answering
// every pause until the door ends.
int PlayToTheEnd(Door& door) {
  // The goal can never appear, so the answers go on until the door ends or the wait gives up. A
  // dead virus gets only the pauses answered, so one function serves both outcomes.
  PlayUntil(door, "\x01 never shown", {{"[Press Any Key]", " "}, {kMainMenuPrompt, "Q"}});
  return door.WaitExit(10000);
}

// The caller takes number 1, so the others must bring different numbers. The visit owns the game
// directory: declare the Door after it, so that the Door is destroyed first.
struct CombatVisit {
  CombatVisit(Player caller, std::vector<std::pair<int, Player>> others = {}) {
    WriteMaintStamp(dir);
    others.insert(others.begin(), {1, caller});
    WritePlayers(dir, others);
  }
  GameDir dir;
};

// The maximum grows by exactly the reward, while the current size depends on how the fight went
// and is only held within bounds.
TEST(BattleVisit, WonBattleGrowsTheVirus) {
  CombatVisit visit(KnownPlayer("Tester", "Gunk"));
  WriteOneTargetLevel(visit.dir, "|10AUTOEXEC.BAT", 1, 50);
  Door door(visit.dir);
  ASSERT_TRUE(EnterAsKnownVirus(door));
  door.Send("B");
  ASSERT_TRUE(WaitForVisible(door, "Battles Left Today"));
  ASSERT_TRUE(WaitForVisible(door, "Choice: [ ]"));
  door.Send("S");
  ASSERT_TRUE(PlayUntil(door, "CONGRATULATIONS! You overwhelmed it!", FightAnswers("I")));
  ASSERT_TRUE(WaitForVisible(door, "\"Nooo, my precious bytes!\""));
  // Special files may still turn up after the win. This list has no answer for "[ ]" or "Your
  // Choice: ", so no second fight can start and upset the counts below.
  ASSERT_TRUE(PlayUntil(door, "Choice: [ ]", {{"[Press Any Key]", " "},
                                              {"Open it? ", "\r"},
                                              {"to save her? ", "\r"},
                                              {"Listen to him? ", "\r"}}));
  door.Send("R");
  ASSERT_TRUE(WaitForVisible(door, kMainMenuPrompt));
  door.Send("Q");
  EXPECT_EQ(PlayToTheEnd(door), 0);

  std::vector<Player> records = ReadPlayers(visit.dir);
  const Player* gunk = Stored(records, "TESTER");
  ASSERT_NE(gunk, nullptr);
  // 64 + 50 = 114, where 64 is the maximum that the lost battle below leaves in place.
  EXPECT_EQ(gunk->max_size, 114);
  // The 1-byte target may have struck first, a byte at a time.
  EXPECT_LE(gunk->size, 114);
  // At least 101 leaves room for 13 bytes lost to the target's strikes, since 114 - 13 = 101.
  EXPECT_GT(gunk->size, 100);
  EXPECT_EQ(gunk->files_infected, 1);
  // An upper bound only, because FightAnswers scans again after a special file and the number of
  // scans is not fixed.
  EXPECT_LE(gunk->battles_left, 14);
  EXPECT_FALSE(gunk->dead);
}

// Two billion still fits the signed 32-bit size field, whose limit is 2147483647.
TEST(BattleVisit, LostBattleKillsForTheDay) {
  CombatVisit visit(KnownPlayer("Tester", "Gunk"));
  WriteOneTargetLevel(visit.dir, "FORMAT.COM", 2000000000, 1);
  Door door(visit.dir);
  ASSERT_TRUE(EnterAsKnownVirus(door));
  door.Send("B");
  ASSERT_TRUE(WaitForVisible(door, "Choice: [ ]"));
  door.Send("S");
  ASSERT_TRUE(PlayUntil(door, "Sorry..... You've been killed.. Try again tommorrow..",
                        FightAnswers("I")));
  ASSERT_TRUE(WaitForVisible(door, "\"Go back to the floppy you came from!\""));
  EXPECT_EQ(PlayToTheEnd(door), 0);

  std::vector<Player> records = ReadPlayers(visit.dir);
  const Player* gunk = Stored(records, "TESTER");
  ASSERT_NE(gunk, nullptr);
  EXPECT_TRUE(gunk->dead);
  // The last strike may take more than was left, so the stored size can be zero or negative.
  EXPECT_LT(gunk->size, 1);
  EXPECT_EQ(gunk->max_size, 64);
  // The raw file is searched, so the colour codes between the words are part of the match.
  EXPECT_NE(visit.dir.Read("zelvina.nws").find(" |13Gunk |05was killed by |13FORMAT.COM|05 today."),
            std::string::npos);
}

// The current size is 1 in both attack tests. The maximum is what differs: 10 for the victim who
// falls, two billion for the one who kills.
Player Defender(int32_t max_size, uint16_t pods) {
  Player victim = KnownPlayer("Other", "Victim");
  victim.size = 1;
  victim.max_size = max_size;
  victim.pods = pods;
  return victim;
}

// From the main menu into the attack menu and on to the fight against name.
bool StartAttack(Door& door, const std::string& name) {
  // Each key waits for its prompt, and the first prompt that fails to show ends the attempt with
  // false.
  door.Send("A");
  if (!WaitForVisible(door, "attacks left today.")) return false;
  if (!WaitForVisible(door, "Your Choice: ")) return false;
  door.Send("P");
  if (!WaitForVisible(door, "Who would you like to fight: ")) return false;
  door.Send(name + "\r");
  // The name is fixed here as the game shows it, so the tests can type "VICTIM" or "victim" and
  // expect the same opponent.
  return WaitForVisible(door, "You are currently attacking: Victim");
}

TEST(AttackVisit, EnslavedDefenderIsStoredAtOnceAndTold) {
  Player gunk = KnownPlayer("Tester", "Gunk");
  gunk.size = gunk.max_size = 1000;
  CombatVisit visit(gunk, {{2, Defender(10, 5)}});
  Door door(visit.dir);
  ASSERT_TRUE(EnterAsKnownVirus(door));
  ASSERT_TRUE(StartAttack(door, "VICTIM"));
  // The attack menu asks "Your Choice: " too, so play must stop at the victory text, before "E"
  // could answer that menu.
  ASSERT_TRUE(PlayUntil(door, "CONGRATULATIONS! You overwhelmed it!",
                        {{"Your Choice: ", "E"}, {"[Press Any Key]", " "}}));
  ASSERT_TRUE(WaitForVisible(door, "[Press Any Key]"));
  // Stored before the pause: another node would see the slave already.
  std::vector<Player> now = ReadPlayers(visit.dir);
  const Player* stored_now = Stored(now, "OTHER");
  ASSERT_NE(stored_now, nullptr);
  EXPECT_TRUE(stored_now->dead);
  door.Send(" ");
  // From here each pause gets its own key, which pins the order of the messages and shows that the
  // pods come after the victim is stored.
  ASSERT_TRUE(WaitForVisible(door, "You see something on the ground...."));
  ASSERT_TRUE(WaitForVisible(door, "[Press Any Key]"));
  door.Send(" ");
  ASSERT_TRUE(WaitForVisible(door, "It's 5 protoplasm pods, you quickly grab them!"));
  ASSERT_TRUE(WaitForVisible(door, "[Press Any Key]"));
  door.Send(" ");
  ASSERT_TRUE(WaitForVisible(door, "0 attacks left today."));
  ASSERT_TRUE(WaitForVisible(door, "Your Choice: "));
  door.Send("R");
  ASSERT_TRUE(WaitForVisible(door, kMainMenuPrompt));
  door.Send("Q");
  EXPECT_EQ(PlayToTheEnd(door), 0);

  std::vector<Player> records = ReadPlayers(visit.dir);
  const Player* victim = Stored(records, "OTHER");
  const Player* attacker = Stored(records, "TESTER");
  ASSERT_NE(victim, nullptr);
  ASSERT_NE(attacker, nullptr);
  EXPECT_TRUE(victim->dead);
  // A tenth of the loser's maximum changes hands: 10 / 10 = 1, so the victim drops to 9 and the
  // attacker rises from 1000 to 1001. The victim's current size is set to the new maximum.
  EXPECT_EQ(victim->max_size, 9);
  EXPECT_EQ(victim->size, 9);
  EXPECT_EQ(victim->pods, 0);
  EXPECT_EQ(attacker->max_size, 1001);
  EXPECT_EQ(attacker->pods, 5);
  EXPECT_EQ(attacker->attacks_left, 0);
  EXPECT_EQ(attacker->files_infected, 1);
  EXPECT_NE(visit.dir.Read("zelvina.nws").find("|15Victim|07 became |15Gunk|07's bitch slave today!"),
            std::string::npos);
  EXPECT_EQ(MailText(visit.dir, "Victim", "Defeat!"), "You were enslaved by Gunk for a day.");
}

// The same tenth moves the other way when the attacker loses, and the mail still goes to the
// defender.
TEST(AttackVisit, DefenderKillsTheAttackerAndTakesATenth) {
  CombatVisit visit(KnownPlayer("Tester", "Gunk"), {{2, Defender(2000000000, 0)}});
  Door door(visit.dir);
  ASSERT_TRUE(EnterAsKnownVirus(door));
  ASSERT_TRUE(StartAttack(door, "victim"));
  ASSERT_TRUE(PlayUntil(door, "I guess he was too strong for you..",
                        {{"Your Choice: ", "E"}, {"[Press Any Key]", " "}}));
  EXPECT_EQ(PlayToTheEnd(door), 0);

  std::vector<Player> records = ReadPlayers(visit.dir);
  const Player* victim = Stored(records, "OTHER");
  const Player* attacker = Stored(records, "TESTER");
  ASSERT_NE(victim, nullptr);
  ASSERT_NE(attacker, nullptr);
  EXPECT_FALSE(victim->dead);
  // 64 / 10 is 6 in whole numbers: the defender gains 6 and the attacker keeps 58.
  EXPECT_EQ(victim->max_size, 2000000006);
  EXPECT_TRUE(attacker->dead);
  EXPECT_EQ(attacker->max_size, 58);
  // Unlike a battle lost to a file, which leaves the size below 1, a lost attack stores the
  // reduced maximum as the size, though the attacker is dead.
  EXPECT_EQ(attacker->size, 58);
  EXPECT_EQ(attacker->files_infected, 1);
  EXPECT_EQ(attacker->attacks_left, 0);
  EXPECT_EQ(MailText(visit.dir, "Victim", "Victory!"),
            "You killed Gunk in self defense today, congratulations!");
  EXPECT_NE(visit.dir.Read("zelvina.nws").find("was killed while trying to enslave |13Victim"),
            std::string::npos);
}

}  // namespace
}  // namespace e2e
