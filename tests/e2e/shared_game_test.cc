// One game played on two nodes at once, through the real binary: what one
// node (or its daily pass, or the sysop's zeldata) does to a caller who is
// playing on the other is kept at that caller's save, and names stay
// unique however the two nodes interleave.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "door/door.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/harness_visit.h"

namespace e2e {
namespace {

// The in-use record of a handle; a blank free record when there is none.
Player StoredOf(const GameDir& dir, const std::string& handle) {
  for (const Player& p : ReadPlayers(dir))
    if (!p.slot_free && p.handle.Get() == handle) return p;
  Player none{};
  none.slot_free = 1;
  return none;
}

bool Say(Door& door, const std::string& keys, const std::string& shown) {
  door.Send(keys);
  return WaitForVisible(door, shown);
}

// A defender who plays on another node and wins there is stored with the
// bytes it took, never above its maximum: it had laughed back to full size
// after loading, and the attacker's node stored the size its fight left.
TEST(SharedGame, DefenderWhoWinsOnAnotherNodeNeverExceedsItsMaximum) {
  GameDir dir;
  dir.InstallShippedData();
  WriteMaintStamp(dir);
  Player victim = KnownPlayer("Other", "Victim");
  victim.size = 100;
  victim.max_size = 100000;
  WritePlayers(dir, {{1, victim}, {2, KnownPlayer("Tester", "Gunk")}});

  Door defender(dir, CallerOptions("Other"));
  ASSERT_TRUE(EnterAsKnownVirus(defender)) << VisibleText(defender.Output());
  ASSERT_TRUE(Say(defender, "A", "Your Choice: "));
  ASSERT_TRUE(Say(defender, "L", "You are now back to 100000 bytes."));
  ASSERT_TRUE(Say(defender, " ", "Your Choice: "));

  Door attacker(dir, CallerOptions("Tester"));
  ASSERT_TRUE(EnterAsKnownVirus(attacker));
  ASSERT_TRUE(Say(attacker, "A", "Your Choice: "));
  ASSERT_TRUE(Say(attacker, "P", "Who would you like to fight: "));
  ASSERT_TRUE(Say(attacker, "victim\r", "You are currently attacking: Victim"));
  ASSERT_TRUE(PlayUntil(attacker, "I guess he was too strong for you..",
                        {{"Your Choice: ", "E"}, {"[Press Any Key]", " "}}))
      << VisibleText(attacker.Output());
  attacker.Hangup();
  attacker.WaitExit();
  ASSERT_EQ(StoredOf(dir, "OTHER").max_size, 100006);

  defender.Send("R");  // the main menu delivers the news of the fight first
  ASSERT_TRUE(PlayUntil(defender, kMainMenuPrompt, EntryAnswers()));
  ASSERT_TRUE(QuitFromMainMenu(defender));
  Player stored = StoredOf(dir, "OTHER");
  EXPECT_EQ(stored.max_size, 100006);
  EXPECT_EQ(stored.size, 100006);  // full size, and the 6 bytes it took
}

// A transfer to a receiver whom another node's save has moved into the
// giver's slot of the login goes to the receiver.
TEST(SharedGame, TransferFindsAReceiverMovedIntoTheGiversOldSlot) {
  GameDir dir;
  dir.InstallShippedData();
  WriteMaintStamp(dir);
  Player gunk = KnownPlayer("Tester", "Gunk");
  gunk.max_size = gunk.size = 500;
  gunk.pods = 10;
  Player blob = KnownPlayer("Secret Sam", "Blob");
  blob.pods = 1;
  // Slot 1 is free: a deletion's hole.
  WritePlayers(dir, {{2, gunk}, {3, blob}});

  Door giver(dir, CallerOptions("Tester"));
  ASSERT_TRUE(EnterAsKnownVirus(giver));
  ASSERT_TRUE(Say(giver, "S", "[Sewers]"));
  {
    // Blob's own visit stores it: Gunk goes to slot 1, Blob to slot 2.
    Door receiver(dir, CallerOptions("Secret Sam"));
    ASSERT_TRUE(EnterAsKnownVirus(receiver));
    ASSERT_TRUE(QuitFromMainMenu(receiver));
  }
  ASSERT_EQ(ReadPlayers(dir)[2].handle.Get(), "SECRET SAM");
  ASSERT_TRUE(Say(giver, "T", "Who would you like to transfer to: "));
  ASSERT_TRUE(Say(giver, "blob\r", "[MAX. 9]: ")) << VisibleText(giver.Output());
  ASSERT_TRUE(Say(giver, "4\r", "Success!"));
  EXPECT_EQ(StoredOf(dir, "SECRET SAM").pods, 5);
  ASSERT_TRUE(Say(giver, " ", "[Sewers]"));
  ASSERT_TRUE(Say(giver, "R", kMainMenuPrompt));
  ASSERT_TRUE(QuitFromMainMenu(giver));
  EXPECT_EQ(StoredOf(dir, "TESTER").pods, 5);
}

// Names are unique across nodes: a name typed on one node while the other
// creates the same one is refused when it is stored; the exchange's
// rename reaches the file at once and is refused to the next creator.
TEST(SharedGame, TwoNodesNeverGiveTwoVirusesOneName) {
  GameDir dir;
  dir.InstallShippedData();
  WriteMaintStamp(dir);
  Player gunk = KnownPlayer("Tester", "Gunk");
  gunk.pods = 3;
  WritePlayers(dir, {{1, gunk}, {2, KnownPlayer("Other", "|12Bl|04ob")}});

  std::vector<Answer> answers = EntryAnswers();
  answers.push_back({"Do you want to become a virus? ", "Y"});
  Door first(dir, CallerOptions("First"));
  ASSERT_TRUE(PlayUntil(first, "Choose A Name for yourself: ", answers));
  ASSERT_TRUE(Say(first, "bLOB\r", "Another virus has that name.  Try again"));
  ASSERT_TRUE(Say(first, " |10Twin\r", "What kind of Virus Are You?"));
  // While the first caller chooses a gender, the second takes "twin".
  {
    Door second(dir, CallerOptions("Second"));
    ASSERT_TRUE(EnterAsNewVirus(second, "tWiN", 'F')) << VisibleText(second.Output());
    ASSERT_TRUE(QuitFromMainMenu(second));
  }
  ASSERT_TRUE(Say(first, "M", "Another virus took that name just now.  Try again"));
  ASSERT_TRUE(Say(first, " ", "Choose A Name for yourself: "));
  ASSERT_TRUE(Say(first, "Triplet\r", "What kind of Virus Are You?"));
  first.Send("M");
  ASSERT_TRUE(PlayUntil(first, kMainMenuPrompt, EntryAnswers())) << VisibleText(first.Output());

  // Gunk renames itself; at once nobody else can take the new name.
  Door renamer(dir, CallerOptions("Tester"));
  ASSERT_TRUE(EnterAsKnownVirus(renamer));
  ASSERT_TRUE(Say(renamer, "S", "[Sewers]"));
  ASSERT_TRUE(Say(renamer, "E", "Your Choice: "));
  ASSERT_TRUE(Say(renamer, "5", "Would you like to change your name? "));
  ASSERT_TRUE(Say(renamer, "Y", "I want my new name to be: "));
  ASSERT_TRUE(Say(renamer, "TRIPLET\r", "Another virus already goes by that name!"));
  ASSERT_TRUE(Say(renamer, "|CLWiper\r", "Colour codes only in a name, please!"));
  ASSERT_TRUE(Say(renamer, "|13Oozer\r", "Is this ok? "));
  ASSERT_TRUE(Say(renamer, "Y", "Ok, Changed."));
  EXPECT_EQ(StoredOf(dir, "TESTER").virus_name.Get(), "|13Oozer");
  {
    Door third(dir, CallerOptions("Third"));
    ASSERT_TRUE(PlayUntil(third, "Choose A Name for yourself: ", answers));
    ASSERT_TRUE(Say(third, "oozer\r", "Another virus has that name.  Try again"));
  }
  renamer.Hangup();
  renamer.WaitExit();

  std::vector<std::string> names;
  for (const Player& p : ReadPlayers(dir))
    if (!p.slot_free) names.push_back(StripCodes(p.virus_name.Get()));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Blob", "Oozer", "Triplet", "tWiN"}));
}

// A caller who plays across midnight while another node runs the new
// day's pass keeps the pass's work at the save: the refill and the cleared
// daily flags, or the deletion.
TEST(SharedGame, AVisitAcrossTheDaysPassKeepsItsWork) {
  struct Case {
    const char* what;
    int last_day;  // of the caller's record; the 8th is deleted on the 23rd
    bool deleted;
  };
  const Case cases[] = {{"refill", 21, false}, {"deletion", 8, true}};
  for (const Case& c : cases) {
    GameDir dir;
    dir.InstallShippedData();
    WriteMaintStamp(dir, 22, 12);
    Player late = KnownPlayer("Tester", "Nightowl", 'M', c.last_day, 12, 2026);
    late.battles_left = 0;
    late.attacks_left = 0;
    late.stealth_level = 2;
    late.flirted_today = 1;
    late.riddle_today = 1;
    WritePlayers(dir, {{1, late}, {2, KnownPlayer("Other", "Earlybird", 'F', 22, 12, 2026)}});

    Door owl(dir, CallerOptions("Tester", "@2026-12-22 23:59:30"));
    ASSERT_TRUE(EnterAsKnownVirus(owl)) << c.what << VisibleText(owl.Output());
    owl.SetClock("@2026-12-23 00:00:05");  // far from 3 idle minutes
    // The two doors of one game directory share its moved clock, which
    // goes when a door object does: this one lives as long as the owl.
    Door early(dir, CallerOptions("Other", "@2026-12-23 00:00:10"));
    ASSERT_TRUE(PlayUntil(early, "Running Maintenance....", {{"[Press Any Key]", " "}}))
        << c.what;
    ASSERT_TRUE(EnterAsKnownVirus(early)) << c.what;
    ASSERT_TRUE(QuitFromMainMenu(early)) << c.what;
    ASSERT_EQ(StoredOf(dir, "TESTER").battles_left, c.deleted ? 0 : 15) << c.what;
    ASSERT_TRUE(QuitFromMainMenu(owl)) << c.what;

    Player stored = StoredOf(dir, "TESTER");
    EXPECT_EQ(stored.slot_free == 1, c.deleted) << c.what;
    if (c.deleted) continue;
    EXPECT_EQ(stored.battles_left, 15) << c.what;
    EXPECT_EQ(stored.attacks_left, 2) << c.what;
    EXPECT_EQ(stored.flirted_today, 0) << c.what;
    EXPECT_EQ(stored.riddle_today, 0) << c.what;
    EXPECT_EQ(stored.last_day, 23) << c.what;  // stored under the new day
  }
}

// zeldata mends a player file while the virus plays: the caller's save
// keeps the new name, or the deletion; a bad name is refused.
TEST(SharedGame, ZeldataRepairsWhileNodesPlay) {
  GameDir dir;
  dir.InstallShippedData();
  WriteMaintStamp(dir);
  Player broken = KnownPlayer("Tester", "Line|CRBreaker");
  broken.pods = 4;
  WritePlayers(dir, {{1, broken}, {2, KnownPlayer("Other", "Cheater")}});
  Door tester(dir, CallerOptions("Tester"));
  ASSERT_TRUE(EnterAsKnownVirus(tester));
  Door cheater(dir, CallerOptions("Other"));
  ASSERT_TRUE(EnterAsKnownVirus(cheater));

  std::string out;
  EXPECT_EQ(RunZeldata(dir, "rename linebreaker '|CLWiper'", out), 1);
  EXPECT_NE(out.find("|CL"), std::string::npos) << out;
  EXPECT_EQ(RunZeldata(dir, "rename linebreaker CHEATER", out), 1);
  EXPECT_NE(out.find("another virus has that name"), std::string::npos) << out;
  EXPECT_EQ(RunZeldata(dir, "delete nobody", out), 1);
  EXPECT_EQ(RunZeldata(dir, "rename LINEBREAKER '|10Mended'", out), 0) << out;
  EXPECT_EQ(RunZeldata(dir, "delete cheater", out), 0) << out;

  ASSERT_TRUE(QuitFromMainMenu(cheater));
  EXPECT_EQ(StoredOf(dir, "OTHER").slot_free, 1);  // not stored again
  ASSERT_TRUE(QuitFromMainMenu(tester));
  Player mended = StoredOf(dir, "TESTER");
  EXPECT_EQ(mended.virus_name.Get(), "|10Mended");
  EXPECT_EQ(mended.pods, 4);
}

}  // namespace
}  // namespace e2e
