#include "combat/attack.h"

#include <gtest/gtest.h>

#include "community/mail.h"
#include "records/le_fields.h"
#include "tests/combat/combat_fixture.h"
#include "tests/records/file_events.h"

namespace {

using combat_test::MakeVirus;
using combat_test::ReadFile;
using combat_test::StoredSlot;
using combat_test::Visit;
using combat_test::WriteScores;
using scripted::Script;

// The mail records of mail.dat.
std::vector<MailRecord> Mails() {
  std::string bytes = ReadFile(kMailFile);
  return DecodeRecords(bytes, kMailRecordSize, DecodeMail);
}

class Attack : public Visit {
 protected:
  void SetUp() override {
    Visit::SetUp();
    victim = MakeVirus("VICTIM_HANDLE", "|12Victim", 50);
    // With 3 bytes left, a single strike of 50 would prove nothing about its strength, so the
    // first test also looks for "It has 50 bytes left" on the screen.
    victim.size = 3;  // hurt, but fights at full strength
    victim.pods = 3;
    WriteScores({{1, player}, {2, victim}});
  }
  Player victim;
};

TEST_F(Attack, EnslavingTakesATenthAndThePods) {
  Script script({4, 49});  // the attacker strikes for Random(100) + 1 = 50
  // P and a name pick the victim, E plays one round, the spaces answer the pauses and R leaves the
  // menu.
  Keys("Pvictim\rE   R");
  AttackMenu();
  // All typed keys must be used up, so a pause that drops out of the flow is noticed.
  EXPECT_EQ(port_.input_pos, port_.input.size());
  EXPECT_EQ(scripted::asked[1], 100) << "the attacker strikes from his current size";
  // A tenth of the loser's 50 bytes, 5, moves to the winner: 100 becomes 105 here and 50 becomes
  // 45 in the stored record.
  EXPECT_EQ(player.max_size, 105);
  EXPECT_EQ(player.size, 105);
  EXPECT_EQ(player.files_infected, 1);
  EXPECT_EQ(player.pods, 3);
  EXPECT_EQ(player.attacks_left, 0);
  EXPECT_FALSE(player.dead);

  Player stored = StoredSlot(2);
  EXPECT_EQ(stored.max_size, 45);
  // The loser's size is set to its reduced maximum although it is dead.
  EXPECT_EQ(stored.size, 45);
  EXPECT_TRUE(stored.dead);
  EXPECT_EQ(stored.pods, 0);

  std::string screen = Screen();
  EXPECT_NE(screen.find("You are currently attacking: Victim\r\n"), std::string::npos);
  EXPECT_NE(screen.find("It has 50 bytes left."), std::string::npos);
  EXPECT_NE(screen.find("You successfully enhance 50 bytes of Victim."), std::string::npos);
  EXPECT_NE(screen.find("CONGRATULATIONS! You overwhelmed it!"), std::string::npos);
  EXPECT_NE(screen.find("It's 3 protoplasm pods, you quickly grab them!"), std::string::npos);
  // News keeps the colour codes of the virus name, while the mail below is addressed to the plain
  // name.
  EXPECT_EQ(News(), "|15|12Victim|07 became |15Gnasher|07's bitch slave today!\r\n\r\n");
  std::vector<MailRecord> mails = Mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].recipient.Get(), "Victim");
  EXPECT_EQ(mails[0].sender.Get(), "Zelvina");
  EXPECT_EQ(mails[0].topic.Get(), "Defeat!");
  EXPECT_EQ(mails[0].text_lines[0].Get(), "You were enslaved by Gnasher for a day.");

  ClearSent();
  // Gives the caller an attack to lose, so the check below shows that a dead victim does not use
  // it up.
  player.attacks_left = 1;
  Keys("Pvictim\r ");
  AttackMenu();
  EXPECT_NE(Screen().find("Sorry, but that virus is dead already."), std::string::npos);
  EXPECT_EQ(player.attacks_left, 1);
}

// A defender's name stored with screen codes (a file the game did not
// write) is shown as stored on the attacker's screen: it never clears it or
// breaks its lines.
TEST_F(Attack, AStoredNameWithScreenCodesShowsThemAsText) {
  victim.virus_name.Set("|CLVictim|CR");
  WriteScores({{1, player}, {2, victim}});
  Script script({4, 49});
  Keys("Pvictim\rE   R");
  AttackMenu();
  const std::string screen = Screen();
  EXPECT_NE(screen.find("You are currently attacking: |CLVictim|CR\r\n"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("You successfully enhance 50 bytes of |CLVictim|CR."), std::string::npos);
}

TEST_F(Attack, DefenderKillsTheAttacker) {
  player.max_size = 200;
  player.size = 80;
  player.files_infected = 4;
  victim.max_size = 100;
  WriteScores({{1, player}, {2, victim}});
  // the attacker strikes for 30, then the defender twice for Random(70) + 1.
  Script script({5, 29, 1, 69, 0, 69});
  // Three rounds for the three pairs of draws: the defender drops from 100 to 70, the attacker
  // from 80 to 10 and then dies. No R follows, because death ends the menu.
  Keys("PVictim\rEEE  ");
  AttackMenu();
  EXPECT_EQ(port_.input_pos, port_.input.size());
  EXPECT_EQ(scripted::asked[3], 70) << "the defender strikes from its current size";
  EXPECT_TRUE(player.dead);
  // The roles are reversed: the attacker loses a tenth of 200, so 20 bytes go to the defender.
  EXPECT_EQ(player.max_size, 180);
  EXPECT_EQ(player.size, 180);
  // The count rises by one after a lost fight too.
  EXPECT_EQ(player.files_infected, 5);
  EXPECT_EQ(player.attacks_left, 0);

  Player stored = StoredSlot(2);
  // The maximum grows from 100 to 120, while the size is the 70 left by the fight plus 20. The
  // winner is not healed to its maximum.
  EXPECT_EQ(stored.max_size, 120);
  EXPECT_EQ(stored.size, 90) << "what the fight left it, and the tenth";
  EXPECT_FALSE(stored.dead);
  EXPECT_EQ(stored.pods, 3);
  EXPECT_NE(Screen().find("Sorry..... You've been killed.. I guess he was too strong for you.."),
            std::string::npos);
  EXPECT_EQ(News(),
            "|15\xAE|07\xAE|08\xAE |13Gnasher |05was killed while trying to enslave |13|12Victim"
            "|05 today.|08\xAF|07\xAF|15\xAF\r\n\r\n");
  std::vector<MailRecord> mails = Mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].topic.Get(), "Victory!");
  EXPECT_EQ(mails[0].text_lines[0].Get(),
            "You killed Gnasher in self defense today, congratulations!");
}

// Typed names match in any case, but colour codes in them are not stripped, so the caller's own
// name with a code is simply not found. Only the attack on oneself leaves a news entry.
TEST_F(Attack, RefusedAttacksUseNothing) {
  struct Case {
    const char* name;
    std::string typed;
    int victim_level, victim_max, victim_dead;
    const char* message;
    const char* news;
  } cases[] = {
      {"own name, any case", "gNASHER", 1, 50, 0, "Kill yourself? Odd!",
       "|07Read All About it|08:\r\n|20|15Gnasher|00 is suicidal|15!|16\r\n\r\n"},
      {"own name with codes", "|04Gnasher", 1, 50, 0, "Sorry, Can't find that person.", ""},
      {"nobody", "Nobody", 1, 50, 0, "Sorry, Can't find that person.", ""},
      {"dead already", "victim", 1, 50, 1, "Sorry, but that virus is dead already.", ""},
      {"lower and smaller", "victim", 1, 99, 0, "Pick on someone your own size!", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearSent();
    // Empties the news, or the entry from the first case would show up in those after it.
    ReplaceFile("zelvina.nws", "");
    // Level 2 puts the caller above the level 1 victims, which the size refusal in the last case
    // depends on.
    player.stealth_level = 2;
    player.attacks_left = 2;
    victim.stealth_level = static_cast<uint8_t>(c.victim_level);
    victim.max_size = c.victim_max;
    victim.dead = static_cast<uint8_t>(c.victim_dead);
    WriteScores({{1, player}, {2, victim}});
    Script script({});
    Keys("P" + c.typed + "\r ");
    AttackMenu();
    EXPECT_EQ(port_.input_pos, port_.input.size()) << "back to the main menu";
    EXPECT_EQ(player.attacks_left, 2);
    EXPECT_NE(Screen().find(c.message), std::string::npos) << Screen();
    EXPECT_EQ(News(), c.news);
    EXPECT_EQ(ReadFile(kMailFile), "");
  }
}

// A victim is refused only if it is both lower in level and smaller in maximum size than the
// caller, who has level 2 and 100 bytes: level 1 with 99 bytes is refused, level 1 with 100 or
// level 2 with 1 byte is not.
TEST_F(Attack, OwnSizeRule) {
  struct Case {
    int victim_level, victim_max;
    bool allowed;
  } cases[] = {{1, 100, true}, {1, 99, false}, {2, 1, true}, {3, 1, true}, {1, 5000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.victim_level << "/" << c.victim_max);
    player.stealth_level = 2;
    player.attacks_left = 1;
    victim.stealth_level = static_cast<uint8_t>(c.victim_level);
    victim.max_size = c.victim_max;
    WriteScores({{1, player}, {2, victim}});
    // A breaks off the fight before any round, so no draws are scripted.
    Keys(c.allowed ? "PVictim\rA R" : "PVictim\r ");
    AttackMenu();
    EXPECT_EQ(port_.input_pos, port_.input.size());
    // An allowed attack is used up even when the caller leaves at once.
    EXPECT_EQ(player.attacks_left, c.allowed ? 0 : 1);
  }
}

// The attack's abandon line follows the attacker's size against the
// threshold of the attacker's level (level 3: 50 bytes).
TEST_F(Attack, AbandonLineIsRedAtTheAttackersThreshold) {
  const std::string kRed = SentAs("|12A|08>|04bandon this attack");
  const std::string kWhite = SentAs("|15A|08>|07bandon this attack");
  for (int32_t size : {50, 51}) {
    SCOPED_TRACE(testing::Message() << size << " bytes");
    player.stealth_level = 3;
    player.attacks_left = 1;
    player.size = size;
    victim.stealth_level = 3;
    WriteScores({{1, player}, {2, victim}});
    ClearSent();
    Keys("PVictim\rA R");
    AttackMenu();
    EXPECT_EQ(port_.input_pos, port_.input.size());
    const std::string sent = port_.Sent();
    EXPECT_NE(sent.find(size <= 50 ? kRed : kWhite), std::string::npos);
    EXPECT_EQ(sent.find(size <= 50 ? kWhite : kRed), std::string::npos);
  }
}

TEST_F(Attack, EscapeLeavesTheStoredDefenderAlone) {
  victim.mutation = 1;
  WriteScores({{1, player}, {2, victim}});
  // the attacker's strike would enslave; the rescue draw saves the defender
  Script script({4, 99, 0});
  Keys("PVictim\rE A R");
  AttackMenu();
  EXPECT_EQ(port_.input_pos, port_.input.size());
  EXPECT_NE(Screen().find("MUTATION!"), std::string::npos);
  EXPECT_NE(Screen().find("You manage to escape... WUSS..."), std::string::npos);
  EXPECT_EQ(player.attacks_left, 0);
  Player stored = StoredSlot(2);
  // Comparing the encoded records covers every stored field: neither the strike nor the rescue by
  // mutation reaches the file when the attacker escapes.
  EXPECT_EQ(EncodePlayer(stored), EncodePlayer(victim));
  EXPECT_EQ(News(), "");
  EXPECT_EQ(ReadFile(kMailFile), "");
}

// The tenth is rounded down, so a 9-byte loser gives nothing and a 10-byte one gives 1. A single
// pod stays with the loser, two or more are all taken, and the winner's total stops at 65535:
// 65534 plus 3 does not wrap.
TEST_F(Attack, PodsOnTheGroundAndSmallLosers) {
  struct Case {
    int victim_max, victim_pods, pods_before, pods_after;
    int32_t tenth;
  } cases[] = {{9, 1, 0, 0, 0}, {9, 2, 0, 2, 0}, {10, 3, 65534, 65535, 1}, {90, 0, 7, 7, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.victim_max << " bytes, " << c.victim_pods << " pods");
    ClearSent();
    // Built anew for each case, since every win changes its size, pods and infected files.
    player = MakeVirus("CALLER", "Gnasher", 100);
    player.pods = static_cast<uint16_t>(c.pods_before);
    victim.max_size = c.victim_max;
    victim.pods = static_cast<uint16_t>(c.victim_pods);
    WriteScores({{1, player}, {2, victim}});
    // A strike of 100 is enough to beat the largest victim here, 90 bytes, in one round.
    Script script({4, 99});
    // Finding pods adds two pauses.
    Keys(c.victim_pods > 1 ? "PVictim\rE   R" : "PVictim\rE R");
    AttackMenu();
    EXPECT_EQ(port_.input_pos, port_.input.size());
    EXPECT_EQ(player.pods, c.pods_after);
    EXPECT_EQ(player.max_size, 100 + c.tenth);
    EXPECT_EQ(player.files_infected, 1);
    EXPECT_EQ(Screen().find("You see something on the ground") != std::string::npos,
              c.victim_pods > 1);
    Player stored = StoredSlot(2);
    EXPECT_EQ(stored.max_size, c.victim_max - c.tenth);
    EXPECT_EQ(stored.pods, c.victim_pods > 1 ? 0 : c.victim_pods);
  }
}

// Another node changes the defender while the caller thinks: its pods and
// charm change, and a save elsewhere sorts it into another slot.
void ChangeDefenderMeanwhile(MemoryPort& port) {
  Player moved = StoredSlot(2);
  moved.pods = 7;
  moved.charm = 9;
  moved.max_size = 60;
  Player caller = StoredSlot(1);
  // Slot 2 is left free, so a write to the slot where the fight began would miss the defender.
  WriteScores({{1, caller}, {5, moved}});
  // The keys for the fight arrive only now, after the change to the file. Clearing the hook below
  // makes this happen once.
  port.input += "E   R";
  port.on_idle = nullptr;
}

TEST_F(Attack, WriteBackKeepsWhatAnotherNodeStoredMeanwhile) {
  Script script({4, 99});
  port_.on_idle = ChangeDefenderMeanwhile;
  // The typed keys end with the name, so the fight begins and then waits with no input, which
  // triggers the hook.
  Keys("PVictim\r");
  AttackMenu();
  EXPECT_EQ(port_.input_pos, port_.input.size());
  Player stored = StoredSlot(5);
  EXPECT_EQ(stored.handle.Get(), "VICTIM_HANDLE");
  EXPECT_TRUE(stored.dead);
  EXPECT_EQ(stored.charm, 9);
  // The fight began against 50 bytes, so 5 come off the stored 60. A tenth of the stored value
  // would be 6 and leave 54.
  EXPECT_EQ(stored.max_size, 55) << "the tenth of the fight comes off what is stored";
  EXPECT_EQ(stored.pods, 0);
  EXPECT_EQ(player.pods, 7) << "the pods on the ground are the ones stored now";
  EXPECT_TRUE(StoredSlot(2).slot_free);
}

// A fight of a caller on file, to its end: the lookup reads scores.dat,
// and the end is one store of both viruses, the winner's pods included.
TEST_F(Attack, AFightReadsTheFileOnceAndStoresBothVirusesOnce) {
  struct Case {
    const char* what;
    std::vector<int32_t> draws;
    const char* keys;
    bool attacker_dead;
    uint16_t attacker_pods;
    int32_t attacker_max, victim_max;
  };
  const Case cases[] = {
      {"enslaved", {4, 49}, "Pvictim\rE   R", false, 3, 105, 45},
      {"attacker killed", {5, 29, 1, 69, 0, 69}, "PVictim\rEEE  ", true, 0, 180, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearSent();
    player = MakeVirus("CALLER", "Gnasher", c.attacker_dead ? 200 : 100);
    if (c.attacker_dead) player.size = 80;
    victim.max_size = c.attacker_dead ? 100 : 50;
    WriteScores({{1, player}, {2, victim}});
    ASSERT_EQ(LoginPlayer(), LoginResult::kFound);
    FileEvents events;
    ASSERT_TRUE(events.Watching());
    Script script;
    scripted::values.assign(c.draws.begin(), c.draws.end());
    Keys(c.keys);
    AttackMenu();
    EXPECT_EQ(port_.input_pos, port_.input.size());
    EXPECT_EQ(events.Opens(kScoresFile), 1);
    EXPECT_EQ(events.Replaces(kScoresFile), 1);
    ScoreImage image;
    ASSERT_TRUE(LoadScoreImage(image));
    FoundRecord attacker = FindHandle(image, "CALLER");
    FoundRecord defender = FindHandle(image, "VICTIM_HANDLE");
    EXPECT_EQ(attacker.record.dead, c.attacker_dead ? 1 : 0);
    EXPECT_EQ(attacker.record.pods, c.attacker_pods);
    EXPECT_EQ(attacker.record.max_size, c.attacker_max);
    EXPECT_EQ(attacker.record.attacks_left, 0);
    EXPECT_EQ(defender.record.max_size, c.victim_max);
    EXPECT_EQ(defender.record.dead, c.attacker_dead ? 0 : 1);
    EXPECT_EQ(defender.record.pods, c.attacker_dead ? 3 : 0);
  }
}

}  // namespace
