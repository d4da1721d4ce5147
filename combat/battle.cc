#include "combat/battle.h"

bool quiz_taken = false;
void BattleMenu() {}
void FightTarget() {}
void ExchangeBlows() {}
void Escape() {}
void ShowBattleScreen() {}
bool EncounterRoll() { return false; }
bool MutationRescue(Player&) { return false; }
int32_t AbandonThreshold(int) { return 0; }
