// State that belongs to the whole run: today's date and the one random
// generator.
#pragma once

#include <cstdint>

struct GameDate {
  uint16_t day = 0, month = 0, year = 0;
};
extern GameDate today;      // read once at start-up

// Reads today's date from the clock and seeds the generator from the time
// of day.
void ReadTodayAndSeed();
// Seeds the generator from the time of day (the slime board reseeds).
void SeedRandomFromClock();
// A uniform integer from 0 to n-1; Random(0) (or below) is 0.
int32_t Random(int32_t n);
// Tests replace the generator through this slot; nullptr is the real one.
extern int32_t (*random_hook)(int32_t n);
