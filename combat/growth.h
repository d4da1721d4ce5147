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
// Asks the riddle when the virus is big enough for next_level; true when
// it was answered right, and then the virus is at next_level already.
bool CanGrow(int next_level);
// Tells the caller of the rise that CanGrow made.
void LevelUp(int next_level);
void ShowNotWorthy(int next_level);
// Asks one riddle; a right answer raises the virus to next_level.
bool AskRiddle(int next_level);
