// riddles.dat: fixed 912-byte records, record 0 unused, at most 255 records.
#pragma once

#include <cstdint>

#include "records/pstring.h"

#pragma pack(push, 1)
struct Riddle {
  PString<80> question[10];    // 0: a line of length 0 or 1 ends the text
  PString<50> prompt_line;     // 810
  PString<50> answer;          // 861
};
#pragma pack(pop)
static_assert(sizeof(Riddle) == 912);
