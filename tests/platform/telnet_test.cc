// Telnet on the DOOR32.SYS socket: commands out of the key stream, however
// the reads split them; FFh doubled on the way out.
#include "platform/telnet.h"

#include <gtest/gtest.h>

namespace {

std::string Decode(const std::vector<std::string>& reads) {
  TelnetDecoder decoder;
  std::string out;
  for (const std::string& raw : reads) TelnetDecode(decoder, raw, out);
  return out;
}

TEST(Telnet, DecodeTable) {
  using V = std::vector<std::string>;
  struct Case {
    V reads;
    std::string keys;
  } cases[] = {
      {{"abc"}, "abc"},
      {{"a\xff\xff" "b"}, "a\xff" "b"},
      {{"a\xff", "\xff" "b"}, "a\xff" "b"},
      {{"\xff\xfb\x01x"}, "x"},                         // WILL ECHO
      {{"\xff", "\xfd", "\x03y"}, "y"},                 // DO split in three
      {{"\xff\xfa\x1f\x01\x50\x01\x19\xff\xf0z"}, "z"},  // NAWS subnegotiation
      {{"\xff\xfa\x18", "\x01xt\xff\xff", "erm\xff", "\xf0q"}, "q"},
      {{"\xff\xf1\xff\xf9k"}, "k"},                     // NOP, GA
      {{std::string("\r\0a", 3)}, "\ra"},
      {{"\r", std::string("\0", 1), "b"}, "\rb"},
      {{"\r\nc"}, "\rc"},
      {{"\r\r\n"}, "\r\r"},
      {{"\rd"}, "\rd"},
      {{"\r\xff\xff"}, "\r\xff"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.reads), c.keys) << testing::PrintToString(c.reads);
  }
}

TEST(Telnet, RunawaySubnegotiationIsDroppedAndReadingGoesOn) {
  // IAC SB that never ends: once past the bound, the bytes are data again,
  // so the caller's later keys arrive.
  std::vector<std::string> reads = {"\xff\xfa\x18"};
  for (int i = 0; i < 6; ++i) reads.push_back(std::string(100, 'j'));
  reads.push_back("yes\r");
  std::string keys = Decode(reads);
  ASSERT_GE(keys.size(), 4u);
  EXPECT_EQ(keys.substr(keys.size() - 4), "yes\r");
  EXPECT_LT(keys.size(), 100u);
  // A long subnegotiation inside the bound is still consumed whole.
  std::string sub = "\xff\xfa\x18" + std::string(kTelnetMaxSubnegotiation - 8, 'x') +
                    "\xff\xff\xff\xf0" "ok";
  EXPECT_EQ(Decode({sub}), "ok");
}

TEST(Telnet, EncodeDoublesFFh) {
  std::string out;
  TelnetEncode(std::string("a\xff\xff" "b\r\n\0", 7), out);
  EXPECT_EQ(out, std::string("a\xff\xff\xff\xff" "b\r\n\0", 9));
}

}  // namespace
