/*
 * Runs fights against other players' viruses, from the menu down to single blows.
 */
#pragma once

void AttackMenu();
void FightVirus();
void ExchangeBlowsWithVirus();
