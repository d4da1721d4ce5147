/*
 * Feeds raw terminal bytes to the sysop's console keyboard and checks the keys that come out, in
 * PC codes. Bytes go in through ConsoleKeyboardFeed, finished keys wait in a queue for
 * ConsoleReadKey, and ConsoleKeyboardTimeout settles whatever is still unfinished. The keyboard is
 * one shared object and not a value that each test owns, so a test has to call
 * ConsoleKeyboardReset before it feeds anything. The tables cover whole and split sequences; the
 * single tests cover timeouts, the bound on the queue and the attached descriptor.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "door/local_console.h"

namespace {

constexpr int kExt = kConsoleExtendedKey;

// Empties the shared queue, so a second call straight after it returns nothing.
std::vector<int> Drain() {
  std::vector<int> keys;
  while (ConsoleKeyWaiting()) keys.push_back(ConsoleReadKey());
  return keys;
}

// The reset clears what an earlier test may have left and chooses the character set. A sequence
// left unfinished by the bytes isn't timed out, so it adds no key.
std::vector<int> Decode(std::string_view bytes, bool utf8 = true) {
  ConsoleKeyboardReset(utf8);
  ConsoleKeyboardFeed(bytes);
  return Drain();
}

struct KeyCase {
  const char* name;
  std::string bytes;
  std::vector<int> keys;
};

// Test names and failures show the case by name, not as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }


class KeyboardTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyboardTable, Decodes) {
  EXPECT_EQ(Decode(GetParam().bytes), GetParam().keys);
}

// Every split of the bytes into two feeds decodes the same.
TEST_P(KeyboardTable, DecodesWhenSplitAcrossFeeds) {
  const std::string& bytes = GetParam().bytes;
  for (size_t cut = 1; cut < bytes.size(); ++cut) {
    // A reset for every cut, or a sequence broken by one split could spoil the next and blur which
    // cut failed.
    ConsoleKeyboardReset(true);
    ConsoleKeyboardFeed(std::string_view(bytes).substr(0, cut));
    ConsoleKeyboardFeed(std::string_view(bytes).substr(cut));
    EXPECT_EQ(Drain(), GetParam().keys) << "cut at " << cut;
  }
}

// Keys without a plain byte are kExt plus their PC scan code, so Alt-C is kExt + 0x2E with or
// without Shift. Letters placed after swallowed sequences must come through, which shows where the
// decoder stopped. In MalformedUtf8Dropped the byte that breaks a character is itself read afresh:
// 0xC3 is dropped but the "(" after it is a key. In EnterForms, CR LF counts once, then LF and CR
// once each, making three.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardTable,
    ::testing::Values(
        KeyCase{"Plain", "aZ9 ~", {'a', 'Z', '9', ' ', '~'}},
        KeyCase{"CursorCsi", "\x1b[A\x1b[B\x1b[C\x1b[D",
                {kExt + 0x48, kExt + 0x50, kExt + 0x4D, kExt + 0x4B}},
        KeyCase{"CursorSs3", "\x1bOA\x1bOB\x1bOC\x1bOD",
                {kExt + 0x48, kExt + 0x50, kExt + 0x4D, kExt + 0x4B}},
        KeyCase{"HomeForms", "\x1b[H\x1b[1~\x1bOH\x1b[7~",
                {kExt + 0x47, kExt + 0x47, kExt + 0x47, kExt + 0x47}},
        KeyCase{"EndForms", "\x1b[F\x1b[4~\x1bOF\x1b[8~",
                {kExt + 0x4F, kExt + 0x4F, kExt + 0x4F, kExt + 0x4F}},
        KeyCase{"PagesDelInsert", "\x1b[5~\x1b[6~\x1b[3~\x1b[2~",
                {kExt + 0x49, kExt + 0x51, kExt + 0x53, kExt + 0x52}},
        KeyCase{"ModifiedCursorKeyIsTheKey", "\x1b[1;5A\x1b[3;2~",
                {kExt + 0x48, kExt + 0x53}},
        KeyCase{"AltKeysOfTheSysop", "\x1b" "c\x1bk\x1bj\x1bz\x1b-\x1b=",
                {kExt + 0x2E, kExt + 0x25, kExt + 0x24, kExt + 0x2C,
                 kExt + 0x82, kExt + 0x83}},
        KeyCase{"AltWithShift", "\x1b" "C", {kExt + 0x2E}},
        // Alt-plus is Alt with the shifted equals key: the same minute more.
        KeyCase{"AltPlusIsAltEquals", "\x1b+", {kExt + 0x83}},
        KeyCase{"BackspaceBothForms", "\x7f\x08", {0x08, 0x08}},
        KeyCase{"EnterForms", "\r\n\n\r", {0x0D, 0x0D, 0x0D}},
        KeyCase{"DoubleEscIsOneEscThenPending", "\x1b\x1b[A", {0x1B, kExt + 0x48}},
        KeyCase{"FunctionKeysSwallowed", "\x1b[15~x\x1bOPy\x1b[[Az\x1b[24;2~",
                {'x', 'y', 'z'}},
        KeyCase{"PrivateSequenceSwallowed", "\x1b[?1;2cq\x1b[>0;95;0c",
                {'q'}},
        KeyCase{"UnknownAltSwallowed", "\x1b\r\x1b" "1\x1b\x7fk", {'k'}},
        KeyCase{"LongSequenceSwallowed",
                "\x1b[" + std::string(40, '1') + "~ok", {'o', 'k'}},
        KeyCase{"ControlByteEndsABrokenSequence", "\x1b[12\rA", {0x0D, 'A'}},
        KeyCase{"KeypadEnter", "\x1bOM", {0x0D}},
        KeyCase{"Utf8Cp437Letters", "\xc3\xa9\xc3\x87\xe2\x96\x91\xc2\xbd",
                {0x82, 0x80, 0xB0, 0xAB}},
        KeyCase{"Utf8OutsideCp437Dropped", "\xe2\x82\xac" "a\xf0\x9f\x98\x80" "b",
                {'a', 'b'}},
        KeyCase{"Utf8ControlGlyphsDropped", "\xe2\x98\xba\xe2\x86\x90" "c",
                {'c'}},
        KeyCase{"MalformedUtf8Dropped", "\x80\xc3(\xe2\x96" "d\xff\xc0\xaf",
                {'(', 'd'}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) {
      return std::string(info.param.name);
    });

TEST(Keyboard, AllAltLettersHaveTheirPcScanCodes) {
  // Scan codes run on from key to key along each row of a PC keyboard, so the first code of a row
  // is enough. K has index 7 in the second row: 0x1E + 7 = 0x25.
  const std::string rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  const int first[] = {0x10, 0x1E, 0x2C};
  for (int r = 0; r < 3; ++r) {
    for (size_t i = 0; i < rows[r].size(); ++i) {
      // Built from two characters, as a literal such as "\x1ba" would read the letter as another
      // hex digit.
      std::string bytes = {'\x1b', rows[r][i]};
      EXPECT_EQ(Decode(bytes), std::vector<int>{kExt + first[r] + int(i)})
          << rows[r][i];
    }
  }
}

TEST(Keyboard, LoneEscWaitsForTheTimeout) {
  ConsoleKeyboardReset(true);
  EXPECT_FALSE(ConsoleKeyboardPending());
  ConsoleKeyboardFeed("\x1b");
  // Esc can't be delivered yet, since it may be the start of a cursor key or an Alt key. Pending
  // tells the reader of the keyboard that a timeout is needed to decide.
  EXPECT_FALSE(ConsoleKeyWaiting());
  EXPECT_TRUE(ConsoleKeyboardPending());
  ConsoleKeyboardTimeout();
  EXPECT_FALSE(ConsoleKeyboardPending());
  EXPECT_EQ(Drain(), std::vector<int>{0x1B});
  // A timeout with nothing pending delivers nothing.
  ConsoleKeyboardTimeout();
  EXPECT_EQ(Drain(), std::vector<int>{});
}

TEST(Keyboard, TimeoutEndsUnfinishedSequences) {
  struct Case {
    std::string bytes;
    std::vector<int> keys;
  };
  // For the sysop, ESC O may be Alt-O or the start of a cursor key, and the timeout settles it as
  // Alt-O: O has index 8 in the top row, 0x10 + 8 = 0x18. The other beginnings mean nothing alone
  // and are dropped.
  for (const Case& c : {Case{"\x1bO", {kExt + 0x18}},  // Alt-O
                        Case{"\x1b[", {}}, Case{"\x1b[1;5", {}},
                        Case{"\xe2\x96", {}}}) {
    ConsoleKeyboardReset(true);
    ConsoleKeyboardFeed(c.bytes);
    EXPECT_TRUE(ConsoleKeyboardPending());
    ConsoleKeyboardTimeout();
    // Comes through as itself only if the timeout really closed the sequence.
    ConsoleKeyboardFeed("x");
    std::vector<int> expected = c.keys;
    expected.push_back('x');
    EXPECT_EQ(Drain(), expected);
  }
}

TEST(Keyboard, SingleByteTerminalPassesHighBytes) {
  // With UTF-8 off, 0xE2 0x96 are two keys and not the start of a character.
  EXPECT_EQ(Decode("\x82\xb0\xe2\x96", false),
            (std::vector<int>{0x82, 0xB0, 0xE2, 0x96}));
}

TEST(Keyboard, QueueIsBoundedAndKeepsOrder) {
  ConsoleKeyboardReset(true);
  // More than the queue holds. The surplus is dropped, and the test fixes no exact size, just that
  // it is below 1000.
  ConsoleKeyboardFeed(std::string(1000, 'a'));
  ConsoleKeyboardFeed("b");
  std::vector<int> keys = Drain();
  ASSERT_FALSE(keys.empty());
  EXPECT_LT(keys.size(), 1000u);
  EXPECT_EQ(keys.front(), 'a');
  // An empty queue answers -1, so a reader needn't ask first whether a key is waiting.
  EXPECT_EQ(ConsoleReadKey(), -1);
  // Room again once read.
  ConsoleKeyboardFeed("c");
  EXPECT_EQ(Drain(), std::vector<int>{'c'});
}

TEST(Keyboard, AttachKeepsTheDescriptor) {
  ConsoleAttachKeyboard(-1);
  EXPECT_EQ(ConsoleKeyboardFd(), -1);
  ConsoleAttachKeyboard(0);
  EXPECT_EQ(ConsoleKeyboardFd(), 0);
  // A reset clears the decoding state but not the descriptor. The test ends by detaching, so later
  // tests start without a keyboard attached.
  ConsoleKeyboardReset(true);
  EXPECT_EQ(ConsoleKeyboardFd(), 0);
  ConsoleAttachKeyboard(-1);
}

}  // namespace
