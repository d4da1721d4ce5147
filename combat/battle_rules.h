// The arithmetic of a battle, apart from any screen: what one exchange
// does, how hard a target strikes and when a mutation saves a virus. The
// battle menu and the balance simulation both use these.
#pragma once

#include <cstdint>

enum class Blow { kTargetStrikes, kPlayerStrikes, kTargetMisses, kPlayerMisses };

// k is Random(10): 0-3 the target strikes, 4-7 the player, 8 the target
// misses, 9 the player misses.
Blow BlowForDraw(int32_t k);

// A target is big when half the virus's maximum size is less than its bytes.
bool IsBigTarget(int32_t max_size, int32_t target_bytes);

// A target's strike: Random(s) + 1 with s its bytes, halved for a big target.
int32_t TargetDamage(int32_t target_bytes, bool big_target);

// The virus's strike: Random(max_size) + 1.
int32_t PlayerDamage(int32_t max_size);

// A dying virus with mutation m is saved when m > 0 and Random(100 div m)
// is 0.
bool RescueSucceeds(uint8_t mutation);
