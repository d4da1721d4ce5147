// riddles.dat: fixed 912-byte records, record 0 unused, at most 255 records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/pstring.h"

// The fields in their order in the record, with their offsets on disk;
// combat/riddle.cc reads and writes them there.
struct Riddle {
  PString<80> question[10];    // 0: a line of length 0 or 1 ends the text
  PString<50> prompt_line;     // 810
  PString<50> answer;          // 861
};

constexpr size_t kRiddleRecordSize = 912;
// The record from its bytes on disk (bytes past a short buffer read as 0),
// and back: a record decoded and encoded again gives the same bytes.
Riddle DecodeRiddle(std::string_view bytes);
std::string EncodeRiddle(const Riddle& riddle);
