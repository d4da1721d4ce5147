// The messages between a door and the sysop's tools (zelvina --who and
// --monitor) on the node's socket. A message is a type byte, a 16-bit
// little-endian payload length and the payload; integers are little-endian,
// strings a length byte and their CP437 bytes.
//
//   tool -> door: kWho (empty): answer with kInfo, then hang up
//                 kWatch (empty): answer with kInfo, then kScreen whenever
//                   the screen changes
//                 kKey (16-bit key code: 0-255 a key, 100h + scan an
//                   extended key): the sysop's key on the watching terminal
//   door -> tool: kInfo (NodeInfo), kScreen (the whole screen model)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/local_console.h"

enum class NodeMessage : uint8_t {
  kWho = 'Q',
  kWatch = 'W',
  kKey = 'K',
  kInfo = 'I',
  kScreen = 'S',
};

// What --who shows of one node.
struct NodeInfo {
  int32_t node = 0;
  std::string alias;        // CP437, at most 255 bytes each
  std::string virus_name;   // pipe codes removed; empty before login
  std::string line_kind;    // "local", "telnet", "terminal", "pipe", ...
  int32_t minutes_left = 0;
  int64_t since = 0;        // the visit's start, seconds since 1970
};

// The largest payload a reader accepts; longer means a broken stream.
constexpr size_t kMaxNodePayload = 8192;

// A whole message with its header.
std::string EncodeNodeMessage(NodeMessage type, std::string_view payload = {});
std::string EncodeNodeInfo(const NodeInfo& info);
std::string EncodeNodeKey(int key);
// The cells, cursor and bell count of a screen model.
std::string EncodeNodeScreen(const ScreenModel& model);

// Payload decoders: false when the payload is not a well-formed message of
// the kind (the output is then unchanged).
bool DecodeNodeInfo(std::string_view payload, NodeInfo& info);
bool DecodeNodeKey(std::string_view payload, int& key);
// Fills cells, cursor and bell count; the rest of the model stays as it is.
bool DecodeNodeScreen(std::string_view payload, ScreenModel& model);

// Splits a byte stream into messages; bytes may arrive in any pieces.
class NodeReader {
 public:
  void Feed(std::string_view bytes);
  // The next whole message; false when none is complete yet.
  bool Next(NodeMessage& type, std::string& payload);
  // The stream announced a payload too long to be one of ours.
  bool broken() const { return broken_; }

 private:
  std::string buffer_;
  size_t start_ = 0;
  bool broken_ = false;
};
