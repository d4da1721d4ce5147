/*
 * Holds the shared date and quit flag, and draws random numbers through a replaceable hook, giving
 * 0 while none is set.
 */
#include "shell/game.h"

GameDate today;
bool quit_request = false;
int32_t (*random_hook)(int32_t) = nullptr;
void ReadTodayAndSeed() {}
void SeedRandomFromClock() {}
int32_t Random(int32_t n) { if (random_hook) return random_hook(n); return 0; }
