#include "combat/target.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/records/record_codec_check.h"

namespace {

// Each field set alone on a blank target lands at its offset in the level
// file and nowhere else, and reads back from there.
TEST(TargetCodec, EachFieldSitsAtItsOffset) {
  codec_test::ExpectFieldsAtTheirOffsets<Target>(
      {
          {"name", 0, "\x08" "FILE.EXE", [](Target& t) { t.name.Set("FILE.EXE"); }},
          {"defeat_line", 256, "\x03" "Ow!", [](Target& t) { t.defeat_line.Set("Ow!"); }},
          {"victory_line", 512, "\x02" "Ha", [](Target& t) { t.victory_line.Set("Ha"); }},
          {"bytes", 768, "\x2C\x01\x01\x80",
           [](Target& t) { t.bytes = static_cast<int32_t>(0x8001012C); }},
          {"reward_bytes", 772, "\xFF\xFF\xFF\x7F", [](Target& t) { t.reward_bytes = 0x7FFFFFFF; }},
      },
      kTargetRecordSize, DecodeTarget, EncodeTarget);
  EXPECT_EQ(DecodeTarget(std::string(768, '\0') + "\xFE\xFF\xFF\xFF").bytes, -2);
}

TEST(TargetCodec, AnyRecordReadAndWrittenAgainIsTheSameBytes) {
  codec_test::ExpectAnyBytesRoundTrip(kTargetRecordSize, DecodeTarget, EncodeTarget);
}

// A target cut short reads as zero bytes past its end.
TEST(TargetCodec, ShortBytesReadAsZero) {
  std::string bytes(kTargetRecordSize, '\x11');
  Target t = DecodeTarget(bytes.substr(0, 770));
  EXPECT_EQ(t.victory_line.Get(), std::string(0x11, '\x11'));
  EXPECT_EQ(t.bytes, 0x1111);
  EXPECT_EQ(t.reward_bytes, 0);
}

}  // namespace
