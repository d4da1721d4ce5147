// Battles against target files, and the routines battles and attacks share.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "combat/battle_rules.h"
#include "combat/target.h"
#include "records/player.h"

// A battle's target: the file on screen, and whether it was big (more bytes
// than half the player's maximum size) when drawn.
struct BattleTarget {
  Target file;
  bool big = false;
};

void BattleMenu();
void FightTarget(BattleTarget& target);
void ExchangeBlows(BattleTarget& target);
void Escape();
void ShowBattleScreen();
// The screen row of the battle menu's entry for key (0: a key with none),
// and the row of its choice box's prompt.
int BattleEntryRow(char key);
int BattleChoiceRow();
bool EncounterRoll();
// The second chance of a virus whose size dropped to 0 or below; true when
// it was rescued (its size is back at its maximum, one mutation used).
bool MutationRescue(Player& virus);

// The fight menu of battles and attacks: what is fought, the strike key
// and its line, and the abandon line in red and in white.
struct FightMenu {
  std::string heading;
  char strike_key;
  const char* strike_line;
  const char* abandon_red;
  const char* abandon_white;
};
// One pass of a fight menu, with the player's bytes and the opponent's: V
// shows the stats, A escapes (false), the strike key or Enter runs
// exchange.
bool FightRound(const FightMenu& menu, int32_t opponent_bytes,
                const std::function<void()>& exchange);

// One exchange of blows between the player in play and an opponent, the
// same in battles and attacks: k = Random(10) decides who strikes; a strike
// is drawn by the striker's damage routine. A player brought below 1 byte
// gets a mutation rescue, else player_down; an opponent brought below 1
// byte is opponent_down's to handle.
struct Exchange {
  std::string opponent;    // its name, as shown
  int32_t* opponent_bytes;
  std::function<int32_t()> opponent_damage;
  std::function<int32_t()> player_damage;
  std::function<void()> player_down;
  std::function<void()> opponent_down;
};
void ExchangeOfBlows(const Exchange& exchange);

// The MUTATION line, one colour per letter, and the news of a mutation.
extern const char kMutationLine[];
void AddMutationNews(const Player& virus);
