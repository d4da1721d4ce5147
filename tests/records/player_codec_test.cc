/*
 * Checks that a player record and its 815-byte form in the score file convert into each other
 * without loss. DecodePlayer and EncodePlayer are handed to shared checkers, one setting fields
 * singly against a table of offsets and expected bytes, the other pushing arbitrary bytes through
 * both. Hand-built records then cover negative sizes, full length bytes and input that ends early.
 * The tests need no game directory, since everything stays in memory.
 */
#include <string>

#include <gtest/gtest.h>

#include "records/le_fields.h"
#include "records/player.h"
#include "records/score_file.h"
#include "tests/records/record_codec_check.h"

namespace {

using namespace std::string_literals;

// Each field set alone on a blank record lands at its offset in the file
// and nowhere else, and reads back from there.
TEST(PlayerCodec, EachFieldSitsAtItsOffset) {
  // Numbers are little-endian, so 0xBEEF in pods is expected as EF BE. Literals such as "\x02"
  // "AB" are split because a hex escape would otherwise swallow the A and B as more digits. The s
  // suffix keeps zero bytes inside an expected value, where a plain literal would end at the first
  // one.
  codec_test::ExpectFieldsAtTheirOffsets<Player>(
      {
          {"handle", 0, "\x02" "AB", [](Player& p) { p.handle.Set("AB"); }},
          {"virus_name", 256, "\x03" "Bug", [](Player& p) { p.virus_name.Set("Bug"); }},
          {"reserved_512 first", 512, "\x11", [](Player& p) { p.reserved_512[0] = 0x11; }},
          {"reserved_512 last", 767, "\x12", [](Player& p) { p.reserved_512[255] = 0x12; }},
          {"gender", 768, "F", [](Player& p) { p.gender = 'F'; }},
          {"reserved_769", 769, "\x21\x22",
           [](Player& p) { p.reserved_769[0] = 0x21; p.reserved_769[1] = 0x22; }},
          {"attacks_left", 771, "\x07", [](Player& p) { p.attacks_left = 7; }},
          {"reserved_772", 772, "\x31\x00\x00\x00\x35"s,
           [](Player& p) { p.reserved_772[0] = 0x31; p.reserved_772[4] = 0x35; }},
          {"size", 777, "\xFE\xFF\xFF\xFF", [](Player& p) { p.size = -2; }},
          {"files_infected", 781, "\xFF\xFF\xFF\x7F",
           [](Player& p) { p.files_infected = 0x7FFFFFFF; }},
          {"reserved_785", 785, "\x41\x42",
           [](Player& p) { p.reserved_785[0] = 0x41; p.reserved_785[1] = 0x42; }},
          {"pods", 787, "\xEF\xBE", [](Player& p) { p.pods = 0xBEEF; }},
          {"last_day", 789, "\x16\x01", [](Player& p) { p.last_day = 0x0116; }},
          {"last_month", 791, "\x0C\x02", [](Player& p) { p.last_month = 0x020C; }},
          {"last_year", 793, "\xEA\x07", [](Player& p) { p.last_year = 2026; }},
          {"quiz_today", 795, "\x01", [](Player& p) { p.quiz_today = 1; }},
          {"flirted_today", 796, "\x01", [](Player& p) { p.flirted_today = 1; }},
          {"dead", 797, "\x01", [](Player& p) { p.dead = 1; }},
          {"slot_free", 798, "\x01", [](Player& p) { p.slot_free = 1; }},
          {"riddle_today", 799, "\x01", [](Player& p) { p.riddle_today = 1; }},
          {"max_size", 800, "\x04\x03\x02\x01", [](Player& p) { p.max_size = 0x01020304; }},
          {"reserved_804", 804, "\x51\x00\x00\x54"s,
           [](Player& p) { p.reserved_804[0] = 0x51; p.reserved_804[3] = 0x54; }},
          {"team", 808, "\x03", [](Player& p) { p.team = 3; }},
          {"children", 809, "\x02", [](Player& p) { p.children = 2; }},
          {"charm", 810, "\xFF", [](Player& p) { p.charm = 255; }},
          {"maintained_day", 811, "\x1F", [](Player& p) { p.maintained_day = 31; }},
          {"mutation", 812, "\x05", [](Player& p) { p.mutation = 5; }},
          {"battles_left", 813, "\x0F", [](Player& p) { p.battles_left = 15; }},
          {"stealth_level", 814, "\x0C", [](Player& p) { p.stealth_level = 12; }},
      },
      kPlayerRecordSize, DecodePlayer, EncodePlayer);
  // The four bytes at offset 777 are 0xFFFFFF9C, which is -100 as a signed 32-bit value. The
  // record stops there, and the fields after it read as zero.
  Player p = DecodePlayer(std::string(777, '\0') + "\x9C\xFF\xFF\xFF");
  EXPECT_EQ(p.size, -100);  // signed
}

// Whatever 815 bytes a record holds, they are written back unchanged; a
// whole player file goes through the score image unchanged too.
TEST(PlayerCodec, AnyRecordReadAndWrittenAgainIsTheSameBytes) {
  codec_test::ExpectAnyBytesRoundTrip(kPlayerRecordSize, DecodePlayer, EncodePlayer);
  // The file must be whole, 101 records, because the comparison covers every byte, record 0
  // included.
  std::string file = codec_test::RandomBytes(kPlayerRecords * kPlayerRecordSize, 7);
  EXPECT_EQ(EncodeRecords(ScoreImageFromBytes(file), EncodePlayer), file);
}

// A full length byte reads the whole field and nothing of the next one;
// a short buffer reads as zero bytes past its end.
TEST(PlayerCodec, StringsStayInTheirFieldsAndShortBytesReadAsZero) {
  // Handle, virus name and the rest get different letters, so a read that ran over a field's end
  // would show a foreign one.
  std::string bytes(kPlayerRecordSize, 'r');
  bytes[0] = '\xFF';
  bytes.replace(1, 255, std::string(255, 'h'));
  bytes[256] = '\xFF';
  bytes.replace(257, 255, std::string(255, 'v'));
  Player p = DecodePlayer(bytes);
  EXPECT_EQ(p.handle.Get(), std::string(255, 'h'));
  EXPECT_EQ(p.virus_name.Get(), std::string(255, 'v'));

  // 258 bytes hold the whole handle, the name's length byte at 256 and one text byte at 257. The
  // length still says 255, so Get returns one v and 254 zero bytes.
  Player cut = DecodePlayer(bytes.substr(0, 258));
  EXPECT_EQ(cut.handle.Get(), std::string(255, 'h'));
  EXPECT_EQ(cut.virus_name.Get(), std::string(1, 'v') + std::string(254, '\0'));
  EXPECT_EQ(cut.stealth_level, 0);
  EXPECT_EQ(cut.max_size, 0);
}

}  // namespace
