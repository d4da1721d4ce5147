#include "combat/battle_rules.h"

#include "shell/game.h"

Blow BlowForDraw(int32_t k) {
  if (k >= 0 && k <= 3) return Blow::kTargetStrikes;
  if (k >= 4 && k <= 7) return Blow::kPlayerStrikes;
  if (k == 8) return Blow::kTargetMisses;
  return Blow::kPlayerMisses;
}

bool IsBigTarget(int32_t max_size, int32_t target_bytes) {
  return max_size / 2 < target_bytes;
}

int32_t TargetDamage(int32_t target_bytes, bool big_target) {
  int32_t s = big_target ? target_bytes / 2 : target_bytes;
  return Random(s) + 1;
}

int32_t PlayerDamage(int32_t max_size) { return Random(max_size) + 1; }

bool RescueSucceeds(uint8_t mutation) {
  if (mutation == 0) return false;
  return Random(100 / mutation) == 0;
}
