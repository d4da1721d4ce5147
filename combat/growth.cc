#include "combat/growth.h"

const Goal goal_table[12] = {};
void TryToGrow() {}
bool CanGrow(int) { return false; }
void LevelUp(int) {}
void ShowNotWorthy(int) {}
bool AskRiddle() { return false; }
