/*
 * Converts a target between its struct and its 776-byte record, and names a level's file. Decoding
 * and encoding share one chain of offsets.
 */
#include "combat/target.h"

#include "records/le_fields.h"

namespace {

// Three strings, then the two signed 32-bit figures, with no gaps.
constexpr size_t kNameAt = 0;
// Each string takes 256 bytes with its length byte, so they start at 0, 256 and 512, the figures
// at 768 and 772.
constexpr size_t kDefeatLineAt = kNameAt + kPStringWidth<255>;
constexpr size_t kVictoryLineAt = kDefeatLineAt + kPStringWidth<255>;
constexpr size_t kBytesAt = kVictoryLineAt + kPStringWidth<255>;
constexpr size_t kRewardBytesAt = kBytesAt + 4;
static_assert(kRewardBytesAt + 4 == kTargetRecordSize, "the fields fill the record");

}  // namespace

Target DecodeTarget(std::string_view bytes) {
  Target target;
  target.name = GetPString<255>(bytes, kNameAt);
  target.defeat_line = GetPString<255>(bytes, kDefeatLineAt);
  target.victory_line = GetPString<255>(bytes, kVictoryLineAt);
  target.bytes = GetI32(bytes, kBytesAt);
  target.reward_bytes = GetI32(bytes, kRewardBytesAt);
  return target;
}

std::string EncodeTarget(const Target& target) {
  std::string bytes(kTargetRecordSize, '\0');
  PutPString(bytes, kNameAt, target.name);
  PutPString(bytes, kDefeatLineAt, target.defeat_line);
  PutPString(bytes, kVictoryLineAt, target.victory_line);
  PutI32(bytes, kBytesAt, target.bytes);
  PutI32(bytes, kRewardBytesAt, target.reward_bytes);
  return bytes;
}

// The number is not padded, so 3 gives level3.dat; keeping it in range is left to the caller.
std::string LevelFileName(int level) { return "level" + std::to_string(level) + ".dat"; }
