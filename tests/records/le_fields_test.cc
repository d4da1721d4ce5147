/*
 * Checks the conversion between values and little-endian bytes at given offsets, and of whole
 * record lists. The Put functions overwrite bytes inside a string that already has its size, and
 * the Get functions read them back. The list functions apply a function for one record along the
 * whole data.
 */
#include "records/le_fields.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

TEST(LittleEndianFields, IntegersGoLowByteFirstAndReadBack) {
  struct Case {
    int32_t value;
    std::string bytes;
  };
  const Case cases[] = {
      {0, "\0\0\0\0"s},
      {1, "\x01\0\0\0"s},
      {-1, "\xFF\xFF\xFF\xFF"s},
      {0x12345678, "\x78\x56\x34\x12"s},
      {INT32_MIN, "\0\0\0\x80"s},
      {INT32_MAX, "\xFF\xFF\xFF\x7F"s},
  };
  for (const Case& c : cases) {
    // The dashes on both sides of the four-byte field show up a write that is misplaced or too
    // long.
    std::string out(6, '-');
    PutI32(out, 1, c.value);
    EXPECT_EQ(out, "-" + c.bytes + "-") << c.value;
    EXPECT_EQ(GetI32(out, 1), c.value);
  }
  std::string out(2, '\0');
  PutU16(out, 0, 0xBEEF);
  EXPECT_EQ(out, "\xEF\xBE");
  EXPECT_EQ(GetU16(out, 0), 0xBEEF);
}

// A field that runs past the bytes given reads its missing bytes as 0.
TEST(LittleEndianFields, ReadsPastTheEndGiveZeroBytes) {
  const std::string bytes = "\x01\x02\x03";
  EXPECT_EQ(GetU8(bytes, 3), 0);
  EXPECT_EQ(GetU16(bytes, 2), 0x0003);
  EXPECT_EQ(GetI32(bytes, 1), 0x0302);
  EXPECT_EQ(GetI32(bytes, 100), 0);
  // The length byte says 2, but only 03h follows, so the second character reads as 0.
  PString<4> s = GetPString<4>(bytes, 1);
  EXPECT_EQ(s.length, 2);
  EXPECT_EQ(s.Get(), "\x03"s + '\0');
}

TEST(LittleEndianFields, DecodeRecordsLeavesOutAPartialRecord) {
  auto decode = +[](std::string_view b) { return GetU16(b, 0); };
  auto encode = +[](const uint16_t& v) {
    std::string b(2, '\0');
    PutU16(b, 0, v);
    return b;
  };
  // Five bytes at two per record give two values, and the trailing 07h is dropped.
  std::vector<uint16_t> values = DecodeRecords("\x01\x00\x02\x01\x07"s, 2, decode);
  EXPECT_EQ(values, (std::vector<uint16_t>{1, 0x0102}));
  EXPECT_EQ(EncodeRecords(values, encode), "\x01\x00\x02\x01"s);
  EXPECT_TRUE(DecodeRecords(""s, 2, decode).empty());
}

}  // namespace
