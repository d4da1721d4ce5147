// The node socket's messages: what one side encodes the other decodes, in
// whatever pieces the bytes arrive, and damaged messages are refused.
#include "door/node_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The messages a reader yields for a stream cut into pieces of `step`.
std::vector<std::pair<NodeMessage, std::string>> ReadAll(const std::string& stream,
                                                         size_t step) {
  // One reader lives through all the pieces, since a message cut in two waits in it for the rest.
  // Next runs until it fails after each piece, as one piece can complete several messages.
  NodeReader reader;
  std::vector<std::pair<NodeMessage, std::string>> got;
  for (size_t at = 0; at < stream.size(); at += step) {
    reader.Feed(std::string_view(stream).substr(at, step));
    NodeMessage type;
    std::string payload;
    while (reader.Next(type, payload)) got.emplace_back(type, payload);
  }
  return got;
}

// Skips the type byte and the two length bytes, since the Decode functions take the payload alone.
std::string PayloadOf(const std::string& message) { return message.substr(3); }

TEST(NodeProtocol, InfoRoundTrip) {
  // The second case takes the largest int, empty strings, negative minutes and a zero time. The
  // third has bytes above 7Fh, negative where char is signed, and a time past 2147483647, the most
  // a signed 32-bit field could carry.
  NodeInfo cases[] = {
      {3, "Tester", "Slimey", "pipe", 60, 1798000000},
      {2147483647, "", "", "", -5, 0},
      {12345, std::string(30, '\xB0'), "Dr. \xE9vil", "telnet", 1440, 4102444800LL},
  };
  for (const NodeInfo& info : cases) {
    SCOPED_TRACE(info.node);
    std::string message = EncodeNodeInfo(info);
    EXPECT_EQ(message[0], 'I');
    NodeInfo back;
    ASSERT_TRUE(DecodeNodeInfo(PayloadOf(message), back));
    EXPECT_EQ(back.node, info.node);
    EXPECT_EQ(back.alias, info.alias);
    EXPECT_EQ(back.virus_name, info.virus_name);
    EXPECT_EQ(back.line_kind, info.line_kind);
    EXPECT_EQ(back.minutes_left, info.minutes_left);
    EXPECT_EQ(back.since, info.since);
  }
  // A string longer than a length byte holds is cut, not garbled.
  NodeInfo long_name{1, std::string(300, 'a'), "v", "pipe", 1, 1};
  NodeInfo back;
  ASSERT_TRUE(DecodeNodeInfo(PayloadOf(EncodeNodeInfo(long_name)), back));
  EXPECT_EQ(back.alias, std::string(255, 'a'));
  // Shows that the length byte matches the bytes sent. Had 300 been stored as 300 - 256 = 44 ahead
  // of the uncut text, this string would be read from among the a's.
  EXPECT_EQ(back.virus_name, "v");
}

TEST(NodeProtocol, DamagedPayloadsAreRefusedAndChangeNothing) {
  std::string info = PayloadOf(EncodeNodeInfo({3, "Tester", "Slimey", "pipe", 60, 7}));
  std::string screen = PayloadOf(EncodeNodeScreen(ScreenModel()));
  std::string bad_cursor = screen;
  // The cells take 25 * 80 * 2 = 4000 bytes, so byte 4000 is the cursor's column and byte 4001 its
  // row, both counted from 1.
  bad_cursor[4000] = 81;
  std::string row_zero = screen;
  row_zero[4001] = 0;
  struct Case {
    const char* what;
    std::string payload;
  } infos[] = {
      {"empty", ""},
      {"cut short", info.substr(0, info.size() - 1)},
      {"a byte too many", info + "x"},
      {"string past the end", info.substr(0, 6)},
  };
  for (const Case& c : infos) {
    SCOPED_TRACE(c.what);
    // Decoding is all or nothing: the marker in out has to survive even a payload that is wrong
    // only at its last byte.
    NodeInfo out{9, "keep", "", "", 0, 0};
    EXPECT_FALSE(DecodeNodeInfo(c.payload, out));
    EXPECT_EQ(out.alias, "keep");
  }
  Case screens[] = {
      {"empty", ""},
      {"cut short", screen.substr(0, 4005)},
      {"a byte too many", screen + "x"},
      {"column 81", bad_cursor},
      {"row 0", row_zero},
  };
  for (const Case& c : screens) {
    SCOPED_TRACE(c.what);
    ScreenModel out;
    out.cells[0][0].ch = 'K';
    EXPECT_FALSE(DecodeNodeScreen(c.payload, out));
    EXPECT_EQ(out.cells[0][0].ch, 'K');
  }
  int key = 5;
  EXPECT_FALSE(DecodeNodeKey("", key));
  EXPECT_FALSE(DecodeNodeKey("abc", key));
  EXPECT_EQ(key, 5);
}

TEST(NodeProtocol, ScreenRoundTripKeepsEveryCellCursorAndBell) {
  ScreenModel model;
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      // The character wraps at 256, so row 3, column 16 gives 0 again and every byte value
      // travels, zero included.
      model.cells[row][column] = {static_cast<uint8_t>(row * 80 + column),
                                  static_cast<uint8_t>(255 - column)};
    }
  }
  model.cursor_column = 80;
  model.cursor_row = 25;
  model.bell_count = 0x12345678;
  ScreenModel back;
  back.window_top = 1;
  back.window_bottom = 24;
  ASSERT_TRUE(DecodeNodeScreen(PayloadOf(EncodeNodeScreen(model)), back));
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      ASSERT_EQ(back.cells[row][column].ch, model.cells[row][column].ch);
      ASSERT_EQ(back.cells[row][column].attr, model.cells[row][column].attr);
    }
  }
  EXPECT_EQ(back.cursor_column, 80);
  EXPECT_EQ(back.cursor_row, 25);
  EXPECT_EQ(back.bell_count, 0x12345678u);
  EXPECT_EQ(back.window_bottom, 24);  // not part of the message
}

TEST(NodeProtocol, ReaderSplitsAStreamCutAnywhere) {
  ScreenModel model;
  model.cells[3][4].ch = 'Z';
  std::string stream = EncodeNodeMessage(NodeMessage::kWatch) + EncodeNodeKey(0x100 + 0x25) +
                       EncodeNodeScreen(model) + EncodeNodeKey('a') +
                       EncodeNodeMessage(NodeMessage::kWho);
  // Steps 1 and 2 part the two length bytes of the first message, and step 3 delivers exactly that
  // message, which has no payload. At 1000 the screen needs at least five pieces, and the last
  // step feeds everything at once.
  for (size_t step : {size_t{1}, size_t{2}, size_t{3}, size_t{1000}, stream.size()}) {
    SCOPED_TRACE(step);
    auto got = ReadAll(stream, step);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].first, NodeMessage::kWatch);
    EXPECT_EQ(got[0].second, "");
    int key = 0;
    ASSERT_EQ(got[1].first, NodeMessage::kKey);
    ASSERT_TRUE(DecodeNodeKey(got[1].second, key));
    EXPECT_EQ(key, 0x125);
    ScreenModel back;
    ASSERT_EQ(got[2].first, NodeMessage::kScreen);
    ASSERT_TRUE(DecodeNodeScreen(got[2].second, back));
    EXPECT_EQ(back.cells[3][4].ch, 'Z');
    ASSERT_TRUE(DecodeNodeKey(got[3].second, key));
    EXPECT_EQ(key, 'a');
    EXPECT_EQ(got[4].first, NodeMessage::kWho);
  }
}

TEST(NodeProtocol, ReaderGivesUpOnAnOversizedMessage) {
  NodeReader reader;
  // Type, then a length of FFFFh: no message of ours is that long.
  reader.Feed(std::string("K\xFF\xFF", 3) + std::string(100, 'x'));
  NodeMessage type;
  std::string payload;
  // Next also fails on a message that is merely incomplete, so broken() is what tells the two
  // apart.
  EXPECT_FALSE(reader.Next(type, payload));
  EXPECT_TRUE(reader.broken());
  // A good message changes nothing now: without a length it can believe, the reader cannot know
  // where the next message starts.
  reader.Feed(EncodeNodeKey('a'));
  EXPECT_FALSE(reader.Next(type, payload));  // stays broken
}

}  // namespace
