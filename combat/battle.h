// Battles against target files, and the routines battles and attacks share.
#pragma once

#include <cstdint>

#include "records/player.h"

extern bool quiz_taken;  // the hidden quiz was offered in this visit

void BattleMenu();
void FightTarget();
void ExchangeBlows();
void Escape();
void ShowBattleScreen();
bool EncounterRoll();
// The second chance of a virus whose size dropped to 0 or below; true when
// it was rescued.
bool MutationRescue(Player& virus);
// The size at or below which the abandon line shows in red, by level; 0 for
// a level outside 1..12 (the line is then always white).
int32_t AbandonThreshold(int stealth_level);
