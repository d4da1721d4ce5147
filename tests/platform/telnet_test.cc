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

TEST(Telnet, LongSubnegotiationIsDroppedWholeUpToItsEnd) {
  // However long, nothing of a subnegotiation is ever typed, in one read or
  // split across many; what follows its IAC SE is.
  std::vector<std::string> reads = {"\xff\xfa\x18"};
  for (int i = 0; i < 20; ++i) reads.push_back(std::string(100, 'A'));
  reads.push_back("\xff\xff" "B\xff");
  reads.push_back("\xf0" "yes\r");
  EXPECT_EQ(Decode(reads), "yes\r");
  EXPECT_EQ(Decode({"\xff\xfa\x18" + std::string(70000, 'A') + "\xff\xf0ok"}), "ok");
  // A subnegotiation that lost its IAC SE ends at the client's next command,
  // which is taken as that command.
  EXPECT_EQ(Decode({"\xff\xfa\x1f" "AAAA", "\xff\xfb\x01" "k"}), "k");
  EXPECT_EQ(Decode({"\xff\xfa\x1f" "AAAA\xff\xf1" "m"}), "m");
  EXPECT_EQ(Decode({"\xff\xfa\x1f" "AA\xff\xfa" "BB\xff\xf0" "n"}), "n");
}

TEST(Telnet, EncodeDoublesFFh) {
  std::string out;
  TelnetEncode(std::string("a\xff\xff" "b\r\n\0", 7), out);
  EXPECT_EQ(out, std::string("a\xff\xff\xff\xff" "b\r\n\0", 9));
}

}  // namespace
