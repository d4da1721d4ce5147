/*
 * Each sum is taken in 64 bits and clamped before it is narrowed, so 2147483647 plus 1 stays
 * 2147483647 and a byte of 250 plus 10 gives 255.
 */
#include "records/bounded_sums.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int64_t kLowest32 = std::numeric_limits<int32_t>::min();
constexpr int64_t kHighest32 = std::numeric_limits<int32_t>::max();

}  // namespace

int32_t AddBytes(int32_t a, int64_t b) {
  return static_cast<int32_t>(std::clamp(int64_t{a} + b, kLowest32, kHighest32));
}

int32_t SubtractBytes(int32_t a, int64_t b) {
  return static_cast<int32_t>(std::clamp(int64_t{a} - b, kLowest32, kHighest32));
}

uint8_t AddToByte(uint8_t value, int64_t delta) {
  // A value of 3 moved by -5 gives 0, not 254.
  return static_cast<uint8_t>(std::clamp<int64_t>(value + delta, 0, 255));
}

uint16_t AddToWord(uint16_t value, int64_t delta) {
  return static_cast<uint16_t>(std::clamp<int64_t>(value + delta, 0, 65535));
}
