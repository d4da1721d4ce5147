/*
 * Keeps the run's date and one generator, which yields the same default sequence every run until a
 * seeding call.
 */
#include "records/game.h"

#include <random>

#include "platform/clock.h"

GameDate today;
int32_t (*random_hook)(int32_t n) = nullptr;

namespace {
std::mt19937 generator;
}  // namespace

void SeedRandomFromClock() {
  LocalTime now = NowLocal();
  // 23:59:59.999 gives 86,399,999, which fits an int.
  uint32_t ms_of_day = static_cast<uint32_t>(
      ((now.hour * 60 + now.minute) * 60 + now.second) * 1000 + now.millisecond);
  generator.seed(ms_of_day);
}

void ReadTodayAndSeed() {
  LocalTime now = NowLocal();
  today.day = static_cast<uint16_t>(now.day);
  today.month = static_cast<uint16_t>(now.month);
  today.year = static_cast<uint16_t>(now.year);
  SeedRandomFromClock();
}

int32_t Random(int32_t n) {
  // Checked before the hook, so neither it nor the distribution, whose upper bound must not fall
  // below 0, gets an empty range.
  if (n <= 0) return 0;
  if (random_hook) return random_hook(n);
  return std::uniform_int_distribution<int32_t>(0, n - 1)(generator);
}
