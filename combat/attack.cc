#include "combat/attack.h"

void AttackMenu() {}
void FightVirus() {}
void ExchangeBlowsWithVirus() {}
