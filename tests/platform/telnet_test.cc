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

// The client's window size (NAWS) is kept, its latest report counting; an
// FFh in it comes doubled. A malformed one or one of another option
// changes nothing.
TEST(Telnet, WindowSizeIsKept) {
  using namespace std::string_literals;
  struct Case {
    std::vector<std::string> reads;
    int columns;
    int rows;
  } cases[] = {
      {{"\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0"s}, 80, 24},
      {{"\xff\xfa"s, "\x1f\x00"s, "\x50\x00\x19\xff"s, "\xf0"s}, 80, 25},
      {{"\xff\xfa\x1f\x00\xff\xff\x00\x30\xff\xf0"s}, 255, 48},
      {{"\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0"s, "\xff\xfa\x1f\x00\x84\x00\x2b\xff\xf0"s},
       132, 43},
      {{"\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0"s, "\xff\xfa\x1f\x00\x00\x00\x00\xff\xf0"s},
       80, 24},                                                       // 0: not known
      {{"\xff\xfa\x1f\x00\x50\x00\xff\xf0"s}, 0, 0},                // too short
      {{"\xff\xfa\x1f\x00\x50\x00\x18\x00\xff\xf0"s}, 0, 0},        // too long
      {{"\xff\xfa\x18\x00\x50\x00\x18\xff\xf0"s}, 0, 0},            // not NAWS
      {{"\xff\xfa\x1f\x00\x50\xff\xfa\x1f\x00\x28\x00\x10\xff\xf0"s}, 40, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.reads));
    TelnetDecoder decoder;
    std::string out;
    for (const std::string& raw : c.reads) TelnetDecode(decoder, raw, out);
    EXPECT_EQ(out, "");
    EXPECT_EQ(decoder.window_columns, c.columns);
    EXPECT_EQ(decoder.window_rows, c.rows);
  }
}

TEST(Telnet, EncodeDoublesFFh) {
  std::string out;
  TelnetEncode(std::string("a\xff\xff" "b\r\n\0", 7), out);
  EXPECT_EQ(out, std::string("a\xff\xff\xff\xff" "b\r\n\0", 9));
}

}  // namespace
