#include "combat/attack.h"

#include <string>

#include "combat/battle.h"
#include "community/laugh.h"
#include "community/mail.h"
#include "community/news.h"
#include "door/door.h"
#include "door/menu_table.h"
#include "door/sysop_log.h"
#include "records/game.h"
#include "records/player.h"
#include "records/player_screens.h"
#include "records/score_file.h"
#include "records/score_store.h"

namespace {

// The defender as the lookup found it, changed by the fight as it goes;
// where it was found and what it had when the fight began, so that its
// outcome can be applied to the record as stored when the fight ends.
Player defender;
int defender_slot = 0;
uint8_t defender_start_mutation = 0;
// scores.dat as the lookup read it: the store of the fight's end reads it
// again only when another node changed it meanwhile.
ScoreSnapshot looked_up;

// What a decided fight does to the defender's stored record.
struct Outcome {
  int32_t max_size_change = 0;
  int mutation_change = 0;
  bool enslaved = false;
  int32_t size = 0;           // the defender's size after a victory
  uint16_t pods_taken = 0;    // out: the pods an enslaved defender left on the ground
};

// The outcome applied to the defender's record as stored now. An enslaved
// defender's pods (more than one) are left on the ground for the winner.
void ApplyOutcome(Player& stored, Outcome& o) {
  stored.max_size = AddBytes(stored.max_size, o.max_size_change);
  stored.mutation = AddToByte(stored.mutation, o.mutation_change);
  if (o.enslaved) {
    stored.size = stored.max_size;
    stored.dead = 1;
    if (stored.pods > 1) {
      o.pods_taken = stored.pods;
      stored.pods = 0;
    }
  } else {
    stored.size = o.size < stored.max_size ? o.size : stored.max_size;
  }
}

// The defender in the store's file: another node's save may have sorted
// the file since the lookup, so the slot is checked and, when it holds
// someone else, the defender is looked for by its handle. 0 when it is gone.
int LocateDefender(const ScoreFile& file) {
  auto matches = [&](int slot) {
    const Player& stored = file.image[slot];
    return SlotOnFile(file, slot) && stored.slot_free == 0 &&
           stored.handle.Get() == defender.handle.Get();
  };
  if (defender_slot >= 1 && defender_slot <= kPlayerSlots && matches(defender_slot))
    return defender_slot;
  for (int slot = 1; slot <= kPlayerSlots; ++slot) {
    if (matches(slot)) return slot;
  }
  return 0;
}

// The fight's end in one store: the defender's record as stored now takes
// the outcome, the pods on the ground go to the winner, and the attacker
// is stored with them. The in-memory defender takes the pods it left.
void StoreOutcome(Outcome& outcome) {
  ChangeScores([&](ScoreFile& file) {
    int slot = LocateDefender(file);
    defender.pods = 0;  // a slot freed meanwhile: nobody to update
    if (slot != 0) {
      FoundRecord found{slot, file.image[slot]};
      ApplyOutcome(found.record, outcome);
      PutRecord(file, found.slot, found.record);
      defender_slot = found.slot;
      defender.pods = outcome.pods_taken;
      player.pods = AddToWord(player.pods, outcome.pods_taken);
    }
    StoreInPlayIn(file);
  }, &looked_up);
}

// What a decided fight moves between the two viruses: the loser gives the
// winner a tenth of its maximum size and is left at its new maximum.
// Returns the bytes given.
int32_t TakeTenth(Player& winner, Player& loser) {
  int32_t g = TenthOf(loser.max_size);
  winner.max_size = AddBytes(winner.max_size, g);
  winner.size = AddBytes(winner.size, g);
  loser.max_size = SubtractBytes(loser.max_size, g);
  loser.size = loser.max_size;
  return g;
}

void AttackerDefeated() {
  WritePipedLine("|04Sorry..... You've been killed.. I guess he was too strong for you..");
  AddNewsEntry({"|15\xAE|07\xAE|08\xAE |13" + player.virus_name.Get() +
                " |05was killed while trying to enslave |13" + defender.virus_name.Get() +
                "|05 today.|08\xAF|07\xAF|15\xAF"});
  LogEvent("death: " + LogSafeText(player.virus_name.Get()) + " killed attacking " + LogSafeText(defender.virus_name.Get()));
  player.dead = 1;
  SendMail(defender.virus_name.Get(), "Zelvina", "Victory!",
           "You killed " + player.virus_name.Get() + " in self defense today, congratulations!");
  int32_t g = TakeTenth(defender, player);
  player.files_infected = AddBytes(player.files_infected, 1);
  Outcome outcome;
  outcome.max_size_change = g;
  outcome.mutation_change = defender.mutation - defender_start_mutation;
  outcome.size = defender.size;
  StoreOutcome(outcome);  // a death is stored when it happens
  PressAnyKey();
}

void DefenderEnslaved() {
  WritePipedLine("|13CONGRATULATIONS! You overwhelmed it!");
  AddNewsEntry({"|15" + defender.virus_name.Get() + "|07 became |15" + player.virus_name.Get() +
                "|07's bitch slave today!"});
  LogEvent("enslaved: " + LogSafeText(defender.virus_name.Get()) + " by " + LogSafeText(player.virus_name.Get()));
  SendMail(defender.virus_name.Get(), "Zelvina", "Defeat!",
           "You were enslaved by " + player.virus_name.Get() + " for a day.");
  int32_t g = TakeTenth(player, defender);
  player.files_infected = AddBytes(player.files_infected, 1);
  defender.dead = 1;
  Outcome outcome;
  outcome.max_size_change = -g;
  outcome.mutation_change = defender.mutation - defender_start_mutation;
  outcome.enslaved = true;
  StoreOutcome(outcome);
  PressAnyKey();
}

// The pods the enslaved defender left, already the winner's in the store
// of the fight's end.
void PickUpPods() {
  BlankLines(1);
  WritePipedLine("|13You see something on the ground|15....");
  PressAnyKey();
  WritePipedLine("|13It's |15" + IntToStr(defender.pods) +
                 " |13protoplasm pods, you quickly grab them|15!");
  PressAnyKey();
}

// A refused pick: what the caller typed after the name runs no command.
bool RefusePick(const std::string& line) {
  DropTypedAhead();
  WritePipedLine(line);
  PressAnyKey();
  return false;
}

// One pick of a fight on the P key; false when the attack was refused.
bool PickAFight() {
  WritePiped("|13Who would you like to fight|15: ");
  std::string typed = LineInput(0, 40, TextCharacters(), "");
  if (UpperCase(typed) == PlainVirusName(player)) {
    AddNewsEntry({"|07Read All About it|08:",
                  "|20|15" + player.virus_name.Get() + "|00 is suicidal|15!|16"});
    return RefusePick("|14Kill yourself|15? |14Odd|15!");
  }
  FoundRecord found = LookUpVirus(typed, &looked_up);
  if (found.slot == 0) return RefusePick("Sorry, Can't find that person.");
  defender = found.record;
  defender_slot = found.slot;
  // The caller's own stored record, found under a name it had before a
  // rename at the exchange: fighting it would be a fight with oneself.
  if (defender.handle.Get() == CallerHandle()) return RefusePick("|14Kill yourself|15? |14Odd|15!");
  if (defender.dead) return RefusePick("|04Sorry, but that virus is dead already.");
  if (defender.stealth_level < player.stealth_level && defender.max_size < player.max_size) {
    return RefusePick("|05Pick on someone your own size!");
  }
  defender.size = defender.max_size;
  defender_start_mutation = defender.mutation;
  // Used as the fight begins, so a visit that ends in the middle of it
  // (a hang-up, the time up) stores the attack as used.
  player.attacks_left = AddToByte(player.attacks_left, -1);
  FightVirus();
  return true;
}

}  // namespace

void ExchangeBlowsWithVirus() {
  ExchangeOfBlows({ShownVirusName(defender), &defender.size,
                   [] { return PlayerDamage(defender.size); },
                   [] { return PlayerDamage(player.size); }, AttackerDefeated, [] {
                     if (!MutationRescue(defender)) DefenderEnslaved();
                   }});
}

void FightVirus() {
  const FightMenu menu{"|05You are currently attacking|15: |13" + ShownVirusName(defender), 'E',
                       "|15E|08)|07nslave this virus!", "|12A|08>|04bandon this attack",
                       "|15A|08>|07bandon this attack"};
  do {
    if (!FightRound(menu, defender.size, ExchangeBlowsWithVirus)) return;
  } while (!defender.dead && !player.dead);
  if (player.dead) {
    TellDead();
  } else if (defender.dead && defender.pods > 1) {
    PickUpPods();
  }
}

namespace {

// P: a fight, while attacks are left; false when the menu is left (the
// caller was turned away, or the fight ended the day).
bool PickAFightFromMenu() {
  if (player.attacks_left != 0) return PickAFight();
  WritePipedLine("|05Sorry, your all done for today!");
  PressAnyKey();
  return true;
}

// The attack menu: its keys, their entries in this order and what each
// does; a procedure returns false to leave the menu, and R has none.
struct AttackKey {
  char key;
  const char* label;  // after "K)"
  bool (*run)();
};
const AttackKey kAttackKeys[] = {
    {'P', "ick a fight with other virii", PickAFightFromMenu},
    {'V', "iew your status", [] { return ShowStats(), true; }},
    {'L', "augh", [] { return Laugh(), true; }},
    {'R', "eturn to main", nullptr},
};

}  // namespace

void AttackMenu() {
  const std::string keys = MenuKeys(kAttackKeys);
  while (!player.dead) {
    ClearScreen();
    WritePipedLine("|07You have |15" + IntToStr(player.attacks_left) + "|07 attacks left today.");
    WritePipedLine("|07You have |15" + IntToStr(player.size) + "|07 of |15" +
                   IntToStr(player.max_size) + "|07 bytes left.");
    BlankLines(1);
    for (const AttackKey& entry : kAttackKeys) {
      WritePipedLine("|15" + std::string(1, entry.key) + "|08)|07" + entry.label);
    }
    BlankLines(1);
    WritePiped("|12Your Choice|15: |07");
    char key = HotKey(keys, true);
    const AttackKey* entry = FindMenuEntry(kAttackKeys, key);
    if (entry->run == nullptr || !entry->run()) return;
  }
}
