// The caller's line through the key decoder: every key sequence of today's
// terminals, whole and split at every byte. (The sysop's side is tested
// through its console wrapper in keyboard_test.cc.)
#include "door/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kExt = kExtendedKey;
// The offsets are the PC keyboard's scan codes, added to the extended-key base so that these keys
// cannot be taken for plain characters such as 'G' (0x47).
constexpr int kHome = kExt + 0x47, kUp = kExt + 0x48, kPgUp = kExt + 0x49,
              kLeft = kExt + 0x4B, kRight = kExt + 0x4D, kEnd = kExt + 0x4F,
              kDown = kExt + 0x50, kPgDn = kExt + 0x51, kInsert = kExt + 0x52,
              kDel = kExt + 0x53;

// Empties the decoder's queue, so a later Drain of the same decoder returns just the keys decoded
// since.
std::vector<int> Drain(KeyDecoder& d) {
  std::vector<int> keys;
  while (KeyDecoderKeyWaiting(d)) keys.push_back(KeyDecoderRead(d));
  return keys;
}

// Feeds the parts in turn; a part boundary is a read boundary.
std::vector<int> Decode(const std::vector<std::string_view>& parts,
                        bool utf8 = false) {
  // One decoder takes all the parts, so a sequence begun in one part can be finished in the next.
  // KeyDecoderTimeout is not called, so an unfinished sequence at the end gives no key here.
  KeyDecoder d;
  KeyDecoderReset(d, KeySide::kCaller, utf8);
  for (std::string_view part : parts) KeyDecoderFeed(d, part);
  return Drain(d);
}

// bytes is a std::string so that a case can hold NUL bytes by giving its length, as EnterForms
// does with 14. utf8 comes last with a default, so most cases can leave it out.
struct CallerCase {
  const char* name;
  std::string bytes;
  std::vector<int> keys;
  bool utf8 = false;
};

// gtest finds this by its name and parameter type and prints the case's name on a failure instead
// of a dump of the struct's bytes.
void PrintTo(const CallerCase& c, std::ostream* os) { *os << c.name; }

class CallerKeys : public ::testing::TestWithParam<CallerCase> {};

TEST_P(CallerKeys, DecodeWhole) {
  EXPECT_EQ(Decode({GetParam().bytes}, GetParam().utf8), GetParam().keys);
}

// The keys must not depend on how the bytes were cut up by reads. ESC [ A, for example, is also
// fed as ESC and [A, then as ESC [ and A. A case of one byte has no cut and skips the first loop.
TEST_P(CallerKeys, DecodeSplitAtEveryByte) {
  const std::string& bytes = GetParam().bytes;
  for (size_t cut = 1; cut < bytes.size(); ++cut) {
    std::string_view all(bytes);
    EXPECT_EQ(Decode({all.substr(0, cut), all.substr(cut)}, GetParam().utf8),
              GetParam().keys)
        << "cut at " << cut;
  }
  std::vector<std::string_view> single;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // The view must be made before substr: bytes.substr would return a temporary string and leave
    // the vector with dangling views.
    single.push_back(std::string_view(bytes).substr(i, 1));
  }
  EXPECT_EQ(Decode(single, GetParam().utf8), GetParam().keys) << "byte by byte";
}

// Dropped sequences are followed by a plain letter, which shows that decoding resumes at the right
// byte. CR LF, CR NUL, a lone CR and a lone LF each give one Enter. Some literals are split, as in
// "\x1b" "5z", because a hex escape would otherwise take the 5 as another digit. The bytes E2 96
// are two keys on a single-byte terminal, but with utf8 on they begin a character that 91
// completes as 0xB0.
INSTANTIATE_TEST_SUITE_P(
    Sequences, CallerKeys,
    ::testing::Values(
        CallerCase{"CursorCsi", "\x1b[A\x1b[B\x1b[C\x1b[D", {kUp, kDown, kRight, kLeft}},
        CallerCase{"CursorSs3", "\x1bOA\x1bOB\x1bOC\x1bOD", {kUp, kDown, kRight, kLeft}},
        CallerCase{"HomeForms", "\x1b[H\x1b[1~\x1b[7~\x1bOH", {kHome, kHome, kHome, kHome}},
        CallerCase{"EndForms", "\x1b[F\x1b[K\x1b[4~\x1b[8~\x1bOF",
                   {kEnd, kEnd, kEnd, kEnd, kEnd}},
        CallerCase{"DelPgUpPgDn", "\x1b[3~\x1b[5~\x1b[6~", {kDel, kPgUp, kPgDn}},
        // Insert is decoded; the door drops it for the caller.
        CallerCase{"Insert", "\x1b[2~", {kInsert}},
        CallerCase{"ModifiersIgnored", "\x1b[1;5A\x1b[3;2~\x1b[1;2H", {kUp, kDel, kHome}},
        CallerCase{"FunctionKeysDropped",
                   "\x1bOPa\x1bOQb\x1b[15~c\x1b[24;2~d\x1b[[Ae\x1b[11^f",
                   {'a', 'b', 'c', 'd', 'e', 'f'}},
        CallerCase{"ShiftTabAndUnknownDropped", "\x1b[Zg\x1b[1;2Ph\x1b[202~i",
                   {'g', 'h', 'i'}},
        // A bracketed paste: its keys (Enter and cursor keys too) marked,
        // what follows the end mark typed again.
        CallerCase{"BracketedPasteMarked", "a\x1b[200~w\r\x1b[Ab\x1b[201~c",
                   {'a', kPastedKey + 'w', kPastedKey + 0x0D, kPastedKey + kUp,
                    kPastedKey + 'b', 'c'}},
        CallerCase{"MouseReportsDropped",
                   "\x1b[M !!x\x1b[<0;12;5My\x1b[<0;12;5mz\x1b[32;10;20Mw",
                   {'x', 'y', 'z', 'w'}},
        CallerCase{"CursorReportsDropped", "\x1b[24;80Rq\x1b[1;1Rr", {'q', 'r'}},
        CallerCase{"PrivateAndIntermediateDropped", "\x1b[?1;2cs\x1b[>0;95;0ct\x1b[1 qu",
                   {'s', 't', 'u'}},
        CallerCase{"LongSequenceDropped", "\x1b[" + std::string(40, '1') + "~ok",
                   {'o', 'k'}},
        CallerCase{"EscWithAnotherByteIsEsc", "\x1bxy\x1b" "5z", {0x1B, 'y', 0x1B, 'z'}},
        CallerCase{"DoubleEscIsEscThenAKey", "\x1b\x1b[A", {0x1B, kUp}},
        CallerCase{"KeypadEnter", "\x1bOM", {0x0D}},
        CallerCase{"BackspaceBothForms", "\x7f\x08", {0x08, 0x08}},
        CallerCase{"EnterForms", std::string("a\r\nb\r\0c\rd\ne\r\r\n", 14),
                   {'a', 0x0D, 'b', 0x0D, 'c', 0x0D, 'd', 0x0D, 'e', 0x0D, 0x0D}},
        CallerCase{"NulWithoutCrIsAKey", std::string("\0", 1), {0x00}},
        CallerCase{"ControlByteEndsABrokenSequence", "\x1b[12\rA", {0x0D, 'A'}},
        CallerCase{"SingleByteTerminalKeepsHighBytes", "\x82\xb0\xe2\x96",
                   {0x82, 0xB0, 0xE2, 0x96}},
        CallerCase{"Utf8BecomesCp437", "\xc3\xa9\xc3\x87\xe2\x96\x91\xc2\xbd",
                   {0x82, 0x80, 0xB0, 0xAB}, true},
        CallerCase{"Utf8NotInCp437Dropped", "\xe2\x82\xac" "a\xf0\x9f\x98\x80" "b",
                   {'a', 'b'}, true}),
    [](const ::testing::TestParamInfo<CallerCase>& info) {
      // gtest puts this into the test's name, so case names must be unique and made of letters and
      // digits.
      return std::string(info.param.name);
    });

TEST(KeyDecoder, CursorReportsAreCountedWithTheirPosition) {
  KeyDecoder d;
  KeyDecoderReset(d, KeySide::kCaller, false);
  KeyDecoderFeed(d, "\x1b[12;40R");
  EXPECT_EQ(d.reports, 1);
  EXPECT_EQ(d.report_row, 12);
  EXPECT_EQ(d.report_column, 40);
  // The count goes up by one per report while row and column are overwritten, so just the latest
  // position is kept. The k and l around the report must still come through as keys.
  KeyDecoderFeed(d, "k\x1b[3;7Rl");
  EXPECT_EQ(d.reports, 2);
  EXPECT_EQ(d.report_row, 3);
  EXPECT_EQ(d.report_column, 7);
  EXPECT_EQ(Drain(d), (std::vector<int>{'k', 'l'}));
  // Ctrl-F3 on some terminals (ESC [ 1 ; 5 R) looks like a report at 1;5;
  // a report must have both numbers.
  KeyDecoderFeed(d, "\x1b[R\x1b[5R");
  EXPECT_EQ(d.reports, 2);
}

// Each case stops in the middle of something. A lone Esc is pending but not yet in a sequence,
// since it may be the key itself; one more byte, as in ESC O, makes it a sequence. On timeout both
// give Esc, while the longer beginnings are thrown away without a key.
TEST(KeyDecoder, WaitsAndTimeoutsOfTheCallersSide) {
  struct Case {
    std::string bytes;
    bool in_sequence;
    std::vector<int> keys;  // after the timeout
  } cases[] = {
      {"\x1b", false, {0x1B}},
      {"\x1bO", true, {0x1B}},  // Esc for a caller, not Alt-O
      {"\x1b[", true, {}},
      {"\x1b[1;5", true, {}},
      {"\x1b[M!", true, {}},
      {"\xe2\x96", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    KeyDecoder d;
    // UTF-8 must be on for the last case: on a single-byte terminal E2 96 would be two finished
    // keys with nothing pending.
    KeyDecoderReset(d, KeySide::kCaller, true);
    KeyDecoderFeed(d, c.bytes);
    EXPECT_TRUE(KeyDecoderPending(d));
    EXPECT_EQ(KeyDecoderInSequence(d), c.in_sequence);
    EXPECT_FALSE(KeyDecoderKeyWaiting(d));
    KeyDecoderTimeout(d);
    EXPECT_FALSE(KeyDecoderPending(d));
    // The x shows that the timeout left nothing behind. Without a clean start it would be
    // swallowed as the byte after Esc or as the end of ESC [ 1 ; 5.
    KeyDecoderFeed(d, "x");
    std::vector<int> expected = c.keys;
    expected.push_back('x');
    EXPECT_EQ(Drain(d), expected);
  }
}

// The second byte settles it without a timeout. The sysop gets Alt-K, 0x25 being the scan code of
// K; the caller gets Esc alone, and the k is swallowed.
TEST(KeyDecoder, EscAndAByteIsAnAltKeyOnlyForTheSysop) {
  KeyDecoder sysop, caller;
  KeyDecoderReset(sysop, KeySide::kSysop, true);
  KeyDecoderReset(caller, KeySide::kCaller, true);
  KeyDecoderFeed(sysop, "\x1bk");
  KeyDecoderFeed(caller, "\x1bk");
  EXPECT_EQ(Drain(sysop), std::vector<int>{kExt + 0x25});
  EXPECT_EQ(Drain(caller), std::vector<int>{0x1B});
}

}  // namespace
