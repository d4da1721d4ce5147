// The target tables level1.dat .. level12.dat: fixed 776-byte records,
// record 0 unused.
#pragma once

#include <cstdint>
#include <string>

#include "records/pstring.h"

#pragma pack(push, 1)
struct Target {
  PString<255> name;           // 0
  PString<255> defeat_line;    // 256: heard when the target is overwhelmed
  PString<255> victory_line;   // 512: heard when the target kills the player
  int32_t bytes;               // 768: the target's strength
  int32_t reward_bytes;        // 772: added to size and max_size on a win
};
#pragma pack(pop)
static_assert(sizeof(Target) == 776);

constexpr int kStealthLevels = 12;

// "level<n>.dat"
std::string LevelFileName(int level);
