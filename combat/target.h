// The target tables level1.dat .. level12.dat: fixed 776-byte records,
// record 0 unused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/pstring.h"

// The fields in their order in the record, with their offsets on disk;
// combat/target.cc reads and writes them there.
struct Target {
  PString<255> name;           // 0
  PString<255> defeat_line;    // 256: heard when the target is overwhelmed
  PString<255> victory_line;   // 512: heard when the target kills the player
  int32_t bytes;               // 768: the target's strength
  int32_t reward_bytes;        // 772: added to size and max_size on a win
};

constexpr size_t kTargetRecordSize = 776;
// The record from its bytes on disk (bytes past a short buffer read as 0),
// and back: a record decoded and encoded again gives the same bytes.
Target DecodeTarget(std::string_view bytes);
std::string EncodeTarget(const Target& target);

constexpr int kStealthLevels = 12;

// "level<n>.dat"
std::string LevelFileName(int level);
