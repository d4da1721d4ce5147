// Sums on the record's numbers that stop at the bounds of their fields
// instead of wrapping: sizes are signed 32-bit, and the narrow counters
// (charm, mutation, battles, attacks, pods) stop at 0 and at the top of
// their width. Fights, flirting and the merge of another node's changes
// all add through these.
#pragma once

#include <cstdint>

// A size plus or minus a change (a sysop's target with an enormous reward,
// or the difference of two stored sizes), stopped at the int32 bounds.
int32_t AddBytes(int32_t a, int64_t b);
int32_t SubtractBytes(int32_t a, int64_t b);
// A one-byte and a two-byte counter moved by delta, within 0..255 and
// 0..65535.
uint8_t AddToByte(uint8_t value, int64_t delta);
uint16_t AddToWord(uint16_t value, int64_t delta);
