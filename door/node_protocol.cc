/*
 * Turns node info, keys and screens into framed byte strings and back. The encoders build a
 * payload field by field and hand it to EncodeNodeMessage, which puts the type and length in
 * front. On the receiving side, bytes go into NodeReader::Feed, Next cuts whole messages out of
 * them, and the decoder matching the returned type reads the payload. Field order and widths are
 * written out separately in each encoder and decoder, so both must change together.
 */
#include "door/node_protocol.h"

namespace {

constexpr size_t kHeaderSize = 3;
// 4000 bytes of cells, 2 of cursor and 4 of bell count make 4006, which must stay within
// kMaxNodePayload or NodeReader refuses every screen.
constexpr size_t kScreenPayload = 25 * 80 * 2 + 2 + 4;

void PutU16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void PutU32(std::string& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

void PutString(std::string& out, std::string_view text) {
  // The length goes out as one byte, so longer text is cut to keep length and contents in step.
  if (text.size() > 255) text = text.substr(0, 255);
  out.push_back(static_cast<char>(text.size()));
  out.append(text);
}

// Reads fields from a payload front to back; any read past the end makes
// the whole payload bad.
struct Cursor {
  std::string_view data;
  size_t pos = 0;
  // Stays set once a read fails, so a decoder can read all its fields and check only once, through
  // Done.
  bool bad = false;

  uint32_t Byte() {
    if (pos + 1 > data.size()) {
      bad = true;
      return 0;
    }
    return static_cast<uint8_t>(data[pos++]);
  }
  uint32_t U16() {
    // The low byte is read in its own statement because C++ does not fix the order in which the
    // operands of | are evaluated.
    uint32_t low = Byte();
    return low | (Byte() << 8);
  }
  uint32_t U32() {
    uint32_t low = U16();
    return low | (U16() << 16);
  }
  std::string String() {
    size_t length = Byte();
    if (bad || pos + length > data.size()) {
      bad = true;
      return {};
    }
    std::string text(data.substr(pos, length));
    pos += length;
    return text;
  }
  // Bytes left over fail as well: a payload must match its fields exactly.
  bool Done() const { return !bad && pos == data.size(); }
};

}  // namespace

std::string EncodeNodeMessage(NodeMessage type, std::string_view payload) {
  std::string out;
  out.reserve(kHeaderSize + payload.size());
  out.push_back(static_cast<char>(type));
  PutU16(out, static_cast<uint32_t>(payload.size()));
  out.append(payload);
  return out;
}

std::string EncodeNodeInfo(const NodeInfo& info) {
  std::string payload;
  PutU32(payload, static_cast<uint32_t>(info.node));
  PutString(payload, info.alias);
  PutString(payload, info.virus_name);
  PutString(payload, info.line_kind);
  PutU32(payload, static_cast<uint32_t>(info.minutes_left));
  uint64_t since = static_cast<uint64_t>(info.since);
  PutU32(payload, static_cast<uint32_t>(since & 0xFFFFFFFFu));
  PutU32(payload, static_cast<uint32_t>(since >> 32));
  return EncodeNodeMessage(NodeMessage::kInfo, payload);
}

std::string EncodeNodeKey(int key) {
  std::string payload;
  PutU16(payload, static_cast<uint32_t>(key) & 0xFFFF);
  return EncodeNodeMessage(NodeMessage::kKey, payload);
}

std::string EncodeNodeScreen(const ScreenModel& model) {
  std::string payload;
  payload.reserve(kScreenPayload);
  for (const auto& row : model.cells) {
    for (const ScreenCell& cell : row) {
      payload.push_back(static_cast<char>(cell.ch));
      payload.push_back(static_cast<char>(cell.attr));
    }
  }
  payload.push_back(static_cast<char>(model.cursor_column));
  payload.push_back(static_cast<char>(model.cursor_row));
  PutU32(payload, model.bell_count);
  return EncodeNodeMessage(NodeMessage::kScreen, payload);
}

bool DecodeNodeInfo(std::string_view payload, NodeInfo& info) {
  Cursor in{payload};
  // Filled apart from the caller's object, so a payload that fails halfway leaves `info`
  // untouched.
  NodeInfo got;
  got.node = static_cast<int32_t>(in.U32());
  got.alias = in.String();
  got.virus_name = in.String();
  got.line_kind = in.String();
  got.minutes_left = static_cast<int32_t>(in.U32());
  uint64_t low = in.U32();
  uint64_t high = in.U32();
  got.since = static_cast<int64_t>(low | (high << 32));
  if (!in.Done()) return false;
  info = got;
  return true;
}

bool DecodeNodeKey(std::string_view payload, int& key) {
  Cursor in{payload};
  int got = static_cast<int>(in.U16());
  if (!in.Done()) return false;
  key = got;
  return true;
}

bool DecodeNodeScreen(std::string_view payload, ScreenModel& model) {
  if (payload.size() != kScreenPayload) return false;
  // The cursor is checked before any cell is copied, so a refused screen leaves the model
  // unchanged.
  int column = static_cast<uint8_t>(payload[4000]);
  int row = static_cast<uint8_t>(payload[4001]);
  if (column < 1 || column > 80 || row < 1 || row > 25) return false;
  size_t pos = 0;
  for (auto& cells : model.cells) {
    for (ScreenCell& cell : cells) {
      cell.ch = static_cast<uint8_t>(payload[pos++]);
      cell.attr = static_cast<uint8_t>(payload[pos++]);
    }
  }
  model.cursor_column = column;
  model.cursor_row = row;
  // The size check above leaves exactly four bytes here, so this read cannot fail.
  Cursor bell{payload.substr(4002)};
  model.bell_count = bell.U32();
  return true;
}

void NodeReader::Feed(std::string_view bytes) {
  if (broken_) return;
  // What was taken already is dropped before the buffer grows.
  if (start_ > 0 && start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  } else if (start_ > kMaxNodePayload) {
    // Erasing shifts the unread bytes down, so it waits until more than kMaxNodePayload bytes have
    // been taken.
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(bytes);
}

bool NodeReader::Next(NodeMessage& type, std::string& payload) {
  if (broken_ || buffer_.size() - start_ < kHeaderSize) return false;
  // The casts keep bytes above 7Fh from turning negative: A6h 0Fh gives 166 + 15 * 256 = 4006.
  size_t length = static_cast<uint8_t>(buffer_[start_ + 1]) |
                  (static_cast<size_t>(static_cast<uint8_t>(buffer_[start_ + 2])) << 8);
  // Tested on the header alone, before waiting for a payload that would only fill the buffer. The
  // reader stays broken, as the next message's start can no longer be found.
  if (length > kMaxNodePayload) {
    broken_ = true;
    return false;
  }
  if (buffer_.size() - start_ < kHeaderSize + length) return false;
  // Unknown type bytes are passed on too; the caller must ignore them.
  type = static_cast<NodeMessage>(buffer_[start_]);
  payload = buffer_.substr(start_ + kHeaderSize, length);
  start_ += kHeaderSize + length;
  return true;
}
