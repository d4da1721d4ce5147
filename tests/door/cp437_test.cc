#include <gtest/gtest.h>

#include <set>
#include <string>

#include "door/cp437.h"

namespace {

TEST(Cp437, EveryByteHasItsOwnCodePointAndMapsBack) {
  std::set<char32_t> seen;
  // An int counter, because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int byte = 0; byte < 256; ++byte) {
    char32_t cp = Cp437ToUnicode(static_cast<uint8_t>(byte));
    EXPECT_TRUE(seen.insert(cp).second) << "byte " << byte;
    EXPECT_EQ(UnicodeToCp437(cp), byte) << "byte " << byte;
  }
}

TEST(Cp437, KnownGlyphs) {
  struct Case {
    uint8_t byte;
    char32_t cp;
  };
  for (const Case& c : {Case{'A', U'A'}, Case{0x01, U'\u263A'}, Case{0x0C, U'\u2640'},
                        Case{0x7F, U'\u2302'}, Case{0x80, U'\u00C7'},
                        Case{0xAE, U'\u00AB'}, Case{0xAF, U'\u00BB'},
                        Case{0xB0, U'\u2591'}, Case{0xC4, U'\u2500'},
                        Case{0xC9, U'\u2554'}, Case{0xDB, U'\u2588'},
                        Case{0xE1, U'\u00DF'}, Case{0xE3, U'\u03C0'},
                        Case{0xFE, U'\u25A0'}, Case{0xFF, U'\u00A0'}}) {
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.cp) << int(c.byte);
  }
}

// More code points lead to a byte than come back from one: beta goes to E1h, but E1h reads back as
// U+00DF, so such text changes on a round trip.
TEST(Cp437, LookAlikesAndMissingCharacters) {
  EXPECT_EQ(UnicodeToCp437(U'\u03B2'), 0xE1);  // beta as the sharp s glyph
  EXPECT_EQ(UnicodeToCp437(U'\u03BC'), 0xE6);
  EXPECT_EQ(UnicodeToCp437(U'\u2126'), 0xEA);
  // U+FFFD is what DecodeUtf8 returns for malformed input, so it must have no byte either; -1 lies
  // outside 0-255 and cannot be taken for one.
  for (char32_t missing : {U'\u20AC', U'\u00E3', U'\U0001F600', char32_t{0xFFFD}}) {
    EXPECT_EQ(UnicodeToCp437(missing), -1) << int(missing);
  }
}

// Every byte 80h-FFh has a printable ASCII stand-in, one column wide; the
// letters keep their letter, lines and blocks their shape.
TEST(Cp437, AsciiStandIns) {
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    char c = Cp437AsciiStandIn(static_cast<uint8_t>(byte));
    EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << std::hex << byte;
  }
  // The last two pairs lie below 80h, outside the loop above: plain ASCII comes back as itself.
  const std::pair<uint8_t, char> known[] = {
      {0x80, 'C'}, {0x99, 'O'}, {0xA4, 'n'}, {0xB0, ':'}, {0xB3, '|'}, {0xBA, '|'},
      {0xC4, '-'}, {0xCD, '='}, {0xC9, '+'}, {0xDA, '+'}, {0xDB, '#'}, {0xDC, '_'},
      {0xDF, '^'}, {0xE1, 'B'}, {0xFE, '#'}, {0xFF, ' '}, {'A', 'A'}, {0x20, ' '},
  };
  for (const auto& [byte, c] : known) EXPECT_EQ(Cp437AsciiStandIn(byte), c) << std::hex << int(byte);
}

TEST(Cp437, TextConversions) {
  // The literals are split because a hex escape swallows every hex digit after it, here the
  // letters a and b.
  EXPECT_EQ(Cp437ToUtf8("\xae" "ab\xaf"), "\xc2\xab" "ab\xc2\xbb");
  // The explicit lengths keep the leading NUL, which would otherwise end the string: 1 byte plus 3
  // for the block makes 4.
  EXPECT_EQ(Cp437ToUtf8(std::string("\0\xdb", 2)), std::string("\0\xe2\x96\x88", 4));
  EXPECT_EQ(Utf8ToCp437("\xe2\x95\x94\xe2\x95\x90 Zelv\xc3\xadna"), "\xc9\xcd Zelv\xa1na");
  // Characters the code page lacks, then malformed input: overlong form,
  // surrogate, stray continuation, cut-off character at the end.
  EXPECT_EQ(Utf8ToCp437("a\xe2\x82\xac" "b"), "a?b");
  // A replacement of -1 drops the character instead of writing a question mark.
  EXPECT_EQ(Utf8ToCp437("a\xe2\x82\xac" "b", -1), "ab");
  // One mark per rejected step: C0h and AFh give two, the surrogate's three bytes three, the stray
  // 80h one, but the cut-off E2h 94h only one for both bytes.
  EXPECT_EQ(Utf8ToCp437("\xc0\xaf|\xed\xa0\x80|\x80|\xe2\x94"), "??|???|?|?");
}

TEST(Cp437, DecodeUtf8Lengths) {
  size_t length = 0;
  EXPECT_EQ(DecodeUtf8("\xf0\x9f\x98\x80", 0, length), U'\U0001F600');
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(DecodeUtf8("x\xe2\x96", 1, length), char32_t{0xFFFD});
  EXPECT_EQ(length, 2u);  // cut off: the bytes present
  // The bracket cannot continue the sequence, so only E2h is consumed and the bracket is left to
  // be decoded next.
  EXPECT_EQ(DecodeUtf8("\xe2(x", 0, length), char32_t{0xFFFD});
  EXPECT_EQ(length, 1u);
  std::string round;
  // One code point for each encoded length, 1 to 4 bytes, appended to the same string: 10 bytes in
  // all.
  for (char32_t cp : {U'a', U'\u00E9', U'\u2591', U'\U0001F600'}) AppendUtf8(round, cp);
  EXPECT_EQ(round, "a\xc3\xa9\xe2\x96\x91\xf0\x9f\x98\x80");
}

}  // namespace
