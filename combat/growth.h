// Stealth levels, their size goals and riddles.
#pragma once

#include <cstdint>

struct Goal {
  int32_t size;           // size to enter the level
  const char* goal_text;  // what the virus sets out to infect at the level
  const char* ordinal;    // "first" .. "twelveth"
};
// goal_table[k - 1] is level k.
extern const Goal goal_table[12];

void TryToGrow();
bool CanGrow(int next_level);
void LevelUp(int next_level);
void ShowNotWorthy(int next_level);
bool AskRiddle();
