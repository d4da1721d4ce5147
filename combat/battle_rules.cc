/*
 * Turns draws and byte counts into battle results; the functions change no player or target, so
 * callers apply damage and rescues themselves.
 */
#include "combat/battle_rules.h"

#include "records/game.h"

Blow BlowForDraw(int32_t k) {
  if (k >= 0 && k <= 3) return Blow::kTargetStrikes;
  if (k >= 4 && k <= 7) return Blow::kPlayerStrikes;
  if (k == 8) return Blow::kTargetMisses;
  return Blow::kPlayerMisses;
}

// Integer division drops the half: with max_size 101 a target of 51 bytes is big, one of 50 is
// not.
bool IsBigTarget(int32_t max_size, int32_t target_bytes) {
  return max_size / 2 < target_bytes;
}

int32_t TargetDamage(int32_t target_bytes, bool big_target) {
  int32_t s = big_target ? target_bytes / 2 : target_bytes;
  return Random(s) + 1;
}

int32_t PlayerDamage(int32_t max_size) { return Random(max_size) + 1; }

// The zero check also guards the division. Mutation 3 gives 100 / 3 = 33, so one draw in 33
// rescues.
bool RescueSucceeds(uint8_t mutation) {
  if (mutation == 0) return false;
  return Random(100 / mutation) == 0;
}

Encounter EncounterForDraw(int32_t v) {
  switch (v) {
    case 77:
    case 177:
    case 122:
      return Encounter::kProtoPod;
    case 50:
      return Encounter::kMirabeth;
    case 20:
      return Encounter::kVestor;
    default:
      return Encounter::kNone;
  }
}

int32_t AbandonThreshold(int stealth_level) {
  static const int32_t kThresholds[12] = {10,   30,   50,     100,     200,     400,
                                          512,  1024, 4096, 100000, 1000000, 10000000};
  if (stealth_level < 1 || stealth_level > 12) return 0;
  return kThresholds[stealth_level - 1];
}

// The level is checked here too, since the threshold of 0 for a bad level would still match a size
// of 0.
bool AbandonLineRed(int32_t size, int stealth_level) {
  if (stealth_level < 1 || stealth_level > 12) return false;
  return size <= AbandonThreshold(stealth_level);
}

int32_t TenthOf(int32_t max_size) { return max_size / 10; }
