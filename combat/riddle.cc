/*
 * Converts a riddle between its struct and its 912-byte record. Both directions share one chain of
 * offsets, so a changed width moves the later fields too, and the build stops if the total no
 * longer fits.
 */
#include "combat/riddle.h"

#include <type_traits>

#include "records/le_fields.h"

namespace {

// Ten question lines of 80 characters, then the prompt line and the
// answer of 50, with no gaps.
constexpr size_t kQuestionAt = 0;
constexpr size_t kQuestionLines = std::extent_v<decltype(Riddle::question)>;
// Ten lines of 81 bytes, length byte included, put this at 810; the answer follows at 861.
constexpr size_t kPromptLineAt = kQuestionAt + kQuestionLines * kPStringWidth<80>;
constexpr size_t kAnswerAt = kPromptLineAt + kPStringWidth<50>;
static_assert(kAnswerAt + kPStringWidth<50> == kRiddleRecordSize, "the fields fill the record");

}  // namespace

Riddle DecodeRiddle(std::string_view bytes) {
  Riddle riddle;
  GetPStrings(bytes, kQuestionAt, riddle.question);
  riddle.prompt_line = GetPString<50>(bytes, kPromptLineAt);
  riddle.answer = GetPString<50>(bytes, kAnswerAt);
  return riddle;
}

std::string EncodeRiddle(const Riddle& riddle) {
  std::string bytes(kRiddleRecordSize, '\0');
  PutPStrings(bytes, kQuestionAt, riddle.question);
  PutPString(bytes, kPromptLineAt, riddle.prompt_line);
  PutPString(bytes, kAnswerAt, riddle.answer);
  return bytes;
}
