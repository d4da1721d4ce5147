/*
 * Checks UTF-8 validation, the decoding of a single character and the wording of a fault. A table
 * runs good and bad texts through IsValidUtf8 and compares the line, column, offset and byte left
 * in Utf8Fault. The last test repeats this on a mapping of zeros too long for a 32-bit column.
 */
#include "platform/utf8.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "tests/platform/zero_pages.h"

namespace {

struct Utf8Case {
  const char* what;
  std::string text;
  bool valid;
  int line, column;  // of the first bad byte
  // Counted in bytes from 0 over the whole text, while line and column start at 1. A sequence cut
  // short is reported at its lead byte: "ok " followed by E2h 96h gives column 4, offset 3.
  size_t offset;
};

TEST(Utf8, CheckFindsTheFirstBadByteWithItsLineAndColumn) {
  const Utf8Case cases[] = {
      {"empty", "", true, 0, 0, 0},
      {"ASCII and controls", std::string("a\tb\0c\x7f", 6), true, 0, 0, 0},
      {"two, three and four bytes", "\xC2\x80 \xDF\xBF \xE0\xA0\x80 \xEF\xBF\xBD \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF", true, 0, 0, 0},
      {"a byte order mark", "\xEF\xBB\xBFx", true, 0, 0, 0},
      {"stray continuation byte", "ab\x80", false, 1, 3, 2},
      {"Latin-1 letter", "caf\xE9 x", false, 1, 4, 3},
      {"C0 lead (overlong)", "\xC0\xAF", false, 1, 1, 0},
      {"C1 lead (overlong)", "\xC1\xBF", false, 1, 1, 0},
      {"overlong three bytes", "\xE0\x80\xAF", false, 1, 1, 0},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", false, 1, 1, 0},
      {"surrogate D800", "\xED\xA0\x80", false, 1, 1, 0},
      {"surrogate DFFF", "\xED\xBF\xBF", false, 1, 1, 0},
      {"above 10FFFF", "\xF4\x90\x80\x80", false, 1, 1, 0},
      {"F5 lead", "\xF5\x80\x80\x80", false, 1, 1, 0},
      {"FF byte", "\xFF", false, 1, 1, 0},
      {"cut short at the end", "ok \xE2\x96", false, 1, 4, 3},
      {"cut short by ASCII", "\xE2\x96x", false, 1, 1, 0},
      {"four-byte lead cut short", "\xF0\x9F\x98", false, 1, 1, 0},
      // Columns count characters: the box and the e-acute are one each.
      {"column in characters, line by LF", "one\n\xE2\x95\x94\xC3\xA9'\xFF'\n", false, 2, 4, 10},
      {"CR is no line break", "a\rb\xC3", false, 1, 4, 3},
  };
  for (const Utf8Case& c : cases) {
    Utf8Fault fault;
    EXPECT_EQ(IsValidUtf8(c.text, &fault), c.valid) << c.what;
    // The zeros in valid rows are only fillers, so the fault is not compared.
    if (c.valid) continue;
    EXPECT_EQ(fault.line, c.line) << c.what;
    EXPECT_EQ(fault.column, c.column) << c.what;
    EXPECT_EQ(fault.offset, c.offset) << c.what;
    // Where char is signed, FFh would read as -1 without the cast.
    EXPECT_EQ(fault.byte, static_cast<unsigned char>(c.text[c.offset])) << c.what;
  }
  EXPECT_FALSE(IsValidUtf8("\xFF"));  // no fault asked for
}

TEST(Utf8, ReadsOneCharacterAndItsCodePoint) {
  char32_t cp = 0;
  EXPECT_EQ(ReadUtf8Character("\xF0\x9F\x98\x80!", 0, cp), 4u);
  EXPECT_EQ(cp, U'\U0001F600');
  // The result is the character's length, 3, not the position after it, 4.
  EXPECT_EQ(ReadUtf8Character("x\xE2\x96\x91", 1, cp), 3u);
  EXPECT_EQ(cp, U'\u2591');
  EXPECT_EQ(ReadUtf8Character("\xE2\x96", 0, cp), 0u);
}

TEST(Utf8, FaultTextNamesTheByteAndTheColumnUnit) {
  Utf8Fault fault;
  ASSERT_FALSE(IsValidUtf8("x\xE9", &fault));
  EXPECT_EQ(Utf8FaultText(fault), "not valid UTF-8 (byte E9h; columns count characters)");
}

// A line of more than 2^31 characters (NUL bytes, then a bad one) is
// counted in full: the column is not wrapped round (nor undefined).
TEST(Utf8, ALineLongerThan2To31CharactersKeepsItsColumn) {
  const size_t before = (size_t{1} << 31) + 5;
  ZeroPages pages(before + 2);
  // data() is null when the mapping failed, so the write below must not be reached.
  ASSERT_TRUE(pages.mapped());
  pages.data()[before] = '\xFF';
  Utf8Fault fault;
  EXPECT_FALSE(IsValidUtf8(pages.text(), &fault));
  EXPECT_EQ(fault.line, 1);
  // The zeros fill columns 1 to 2147483653, which puts the bad byte at 2147483654; its offset,
  // counted from 0, equals their number.
  EXPECT_EQ(fault.column, static_cast<int64_t>(before) + 1);
  EXPECT_EQ(fault.offset, before);
}

}  // namespace
