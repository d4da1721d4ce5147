#include "combat/riddle.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/records/record_codec_check.h"

namespace {

// Each field set alone on a blank riddle lands at its offset in
// riddles.dat and nowhere else, and reads back from there.
TEST(RiddleCodec, EachFieldSitsAtItsOffset) {
  codec_test::ExpectFieldsAtTheirOffsets<Riddle>(
      {
          {"question line 1", 0, "\x03" "Who", [](Riddle& r) { r.question[0].Set("Who"); }},
          {"question line 2", 81, "\x04" "am I", [](Riddle& r) { r.question[1].Set("am I"); }},
          {"question line 10", 729, "\x01" "?", [](Riddle& r) { r.question[9].Set("?"); }},
          {"prompt_line", 810, "\x06" "Guess:", [](Riddle& r) { r.prompt_line.Set("Guess:"); }},
          {"answer", 861, "\x03" "cat", [](Riddle& r) { r.answer.Set("cat"); }},
          {"answer's last byte", 911, "\x7A", [](Riddle& r) { r.answer.text[49] = 'z'; }},
      },
      kRiddleRecordSize, DecodeRiddle, EncodeRiddle);
}

TEST(RiddleCodec, AnyRecordReadAndWrittenAgainIsTheSameBytes) {
  codec_test::ExpectAnyBytesRoundTrip(kRiddleRecordSize, DecodeRiddle, EncodeRiddle);
}

// The short fields are where a damaged length byte could reach into the
// next field: each reads its own characters only, and the length byte is
// written back as it was.
TEST(RiddleCodec, DamagedLengthBytesReadOnlyTheirOwnField) {
  std::string bytes(kRiddleRecordSize, '\0');
  bytes[0] = '\xC8';  // 200 in an 80-character line
  bytes.replace(1, 80, std::string(80, 'q'));
  bytes[81] = '\x01';
  bytes[82] = 'N';
  bytes[810] = '\x33';  // 51 in a 50-character prompt line
  bytes.replace(811, 50, std::string(50, 'p'));
  bytes[861] = '\xFF';
  bytes.replace(862, 50, std::string(50, 'a'));
  Riddle r = DecodeRiddle(bytes);
  EXPECT_EQ(r.question[0].Get(), std::string(80, 'q'));
  EXPECT_EQ(r.question[1].Get(), "N");
  EXPECT_EQ(r.prompt_line.Get(), std::string(50, 'p'));
  EXPECT_EQ(r.answer.Get(), std::string(50, 'a'));
  EXPECT_EQ(EncodeRiddle(r), bytes);
}

}  // namespace
