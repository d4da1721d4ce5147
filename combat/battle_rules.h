// The arithmetic of a battle, apart from any screen: what one exchange
// does, how hard a target strikes and when a mutation saves a virus. The
// battle menu and the balance simulation both use these.
#pragma once

#include <cstdint>

// The bounded sums every rule below adds with.
#include "records/bounded_sums.h"

enum class Blow { kTargetStrikes, kPlayerStrikes, kTargetMisses, kPlayerMisses };

// k is Random(10): 0-3 the target strikes, 4-7 the player, 8 the target
// misses, 9 the player misses.
Blow BlowForDraw(int32_t k);

// A target is big when half the virus's maximum size is less than its bytes.
bool IsBigTarget(int32_t max_size, int32_t target_bytes);

// A target's strike: Random(s) + 1 with s its bytes, halved for a big target.
int32_t TargetDamage(int32_t target_bytes, bool big_target);

// The virus's strike: Random(max_size) + 1. In attacks both viruses strike
// with this, from their current size.
int32_t PlayerDamage(int32_t max_size);

// A dying virus with mutation m is saved when m > 0 and Random(100 div m)
// is 0.
bool RescueSucceeds(uint8_t mutation);

// The special file met for a draw v = Random(200) + 1.
enum class Encounter { kNone, kProtoPod, kMirabeth, kVestor };
Encounter EncounterForDraw(int32_t v);

// The size at or below which a fight menu's abandon line shows in red, by
// stealth level; 0 for a level outside 1..12.
int32_t AbandonThreshold(int stealth_level);
// True when the abandon line is red: size at or below the level's
// threshold. Never for a level outside 1..12.
bool AbandonLineRed(int32_t size, int stealth_level);

// What a fight's loser gives the winner: a tenth of its maximum size,
// truncated toward zero.
int32_t TenthOf(int32_t max_size);
