// Every ending of a visit other than Quit stores the player as it stands,
// and a death is stored when it happens. Each case runs the visit in a
// child process, which ends with the code the ending unwound with.
#include <signal.h>

#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "combat/attack.h"
#include "combat/battle.h"
#include "door/door.h"
#include "platform/signals.h"
#include "shell/entry.h"
#include "shell/new_player.h"
#include "tests/combat/combat_fixture.h"

namespace {

using combat_test::MakeTarget;
using combat_test::MakeVirus;
using combat_test::WriteLevel;
using combat_test::WriteScores;
using scripted::Script;

// Runs a part of the visit as the program's top does, and ends the child
// process with what it returned (-1, 255 as an exit code, when no ending
// came).
[[noreturn]] void ExitFromVisit(const std::function<void()>& part) {
  std::exit(RunVisitPart(part));
}

class Endings : public combat_test::Visit {
 protected:
  void SetUp() override {
    combat_test::Visit::SetUp();
    WriteScores({{1, MakeVirus("CALLER", "Gnasher", 100)},
                 {2, MakeVirus("DEFENDER", "Blob", 100)}});
    WriteLevel(1, {MakeTarget("COMMAND.COM", 300, 20)});
  }
  // The caller's record as stored now.
  static Player Stored() {
    ScoreImage image;
    LoadScoreImage(image);
    for (int slot = 1; slot <= kPlayerSlots; ++slot) {
      const Player& p = image[slot];
      if (p.slot_free == 0 && p.handle.Get() == "CALLER") return p;
    }
    ADD_FAILURE() << "the caller's record is gone";
    return BlankPlayer();
  }
};

// How a visit ends while the caller sits at the fight's prompt.
struct Ending {
  const char* name;
  void (*when_idle)(MemoryPort& port);
};
const Ending kEndings[] = {
    {"hang-up", [](MemoryPort& port) { port.carrier = false; }},
    {"SIGTERM", [](MemoryPort&) { SetHangupSignal(SIGTERM); }},
    {"SIGHUP", [](MemoryPort&) { SetHangupSignal(SIGHUP); }},
    {"time up", [](MemoryPort&) { SetTimeLimit(0); }},
    {"inactivity", [](MemoryPort&) { hooks.on_inactivity(); }},
    {"kick", [](MemoryPort&) { hooks.kick_caller(); }},
};

TEST_F(Endings, EveryEndingInTheMiddleOfABattleKeepsTheBattleUsed) {
  for (const Ending& ending : kEndings) {
    WriteScores({{1, MakeVirus("CALLER", "Gnasher", 100)}});
    port_.on_idle = ending.when_idle;
    EXPECT_EXIT(ExitFromVisit([&] {
                  OpenPlayerFile();
                  player.pods = 7;  // bought or found earlier in the visit
                  // The target draw, no encounter, then one exchange: the
                  // target strikes for 31 bytes; the visit ends at the next
                  // prompt.
                  Script script({0, 0, 0, 30});
                  Keys("SI");
                  BattleMenu();
                }),
                testing::ExitedWithCode(0), "")
        << ending.name;
    Player stored = Stored();
    EXPECT_EQ(stored.battles_left, 14) << ending.name;
    EXPECT_EQ(stored.size, 69) << ending.name;
    EXPECT_EQ(stored.pods, 7) << ending.name;
    EXPECT_EQ(stored.last_day, 22) << ending.name;
  }
}

TEST_F(Endings, AHangUpInTheMiddleOfAnAttackKeepsTheAttackUsed) {
  port_.on_idle = kEndings[0].when_idle;
  EXPECT_EXIT(ExitFromVisit([&] {
                OpenPlayerFile();
                Keys("Pblob\r");
                AttackMenu();
              }),
              testing::ExitedWithCode(0), "");
  EXPECT_EQ(Stored().attacks_left, 0);
}

TEST_F(Endings, ADeathIsStoredWhenItHappens) {
  // Killed at the key pause after the death, without any ending's store.
  port_.on_idle = [](MemoryPort&) { raise(SIGKILL); };
  EXPECT_EXIT(
      {
        OpenPlayerFile();
        player.size = 10;
        Script script({0, 0, 0, 99});  // the target strikes for 100
        Keys("SI");
        BattleMenu();
      },
      testing::KilledBySignal(SIGKILL), "");
  Player stored = Stored();
  EXPECT_EQ(stored.dead, 1);
  EXPECT_EQ(stored.battles_left, 14);
}

TEST_F(Endings, NothingIsStoredBeforeTheCallerHasARecord) {
  std::string before = combat_test::ReadFile(kScoresFile);
  port_.on_idle = kEndings[0].when_idle;
  caller.user_alias = "Newcomer";
  // OpenPlayerFile offers a new virus and waits at the question.
  EXPECT_EXIT(ExitFromVisit(OpenPlayerFile), testing::ExitedWithCode(0), "");
  EXPECT_EQ(combat_test::ReadFile(kScoresFile), before);
}

}  // namespace
