// The caller's and the sysop's key decoder. The first byte picks the side
// and whether bytes 80h-FFh come as UTF-8; the rest is what the terminal
// sent. Fed a byte at a time or in larger reads, the decoder gives the same
// keys (sequences arrive split across reads), never more keys than bytes,
// and every key is a byte or an extended key, marked or not as pasted.
#include <algorithm>
#include <vector>

#include "door/key_decoder.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

struct Decoded {
  std::vector<int> keys;
  int reports = 0;
  int report_row = 0;
  int report_column = 0;
};

void TakeKeys(KeyDecoder& decoder, Decoded& out) {
  while (KeyDecoderKeyWaiting(decoder)) out.keys.push_back(KeyDecoderRead(decoder));
}

// Feeds the bytes in reads of at most `read_size`, taking the keys after each
// read (as the door does), then lets the wait for a pending sequence pass.
Decoded Decode(KeySide side, bool utf8, std::string_view bytes, size_t read_size) {
  // The decoder holds a 256-key queue: too big for the fuzzer's stack frames
  // to copy around, and reset for every run anyway.
  static KeyDecoder decoder;
  KeyDecoderReset(decoder, side, utf8);
  Decoded out;
  for (size_t at = 0; at < bytes.size(); at += read_size) {
    KeyDecoderFeed(decoder, bytes.substr(at, read_size));
    TakeKeys(decoder, out);
  }
  if (KeyDecoderPending(decoder)) KeyDecoderTimeout(decoder);
  TakeKeys(decoder, out);
  FuzzCheck(!KeyDecoderPending(decoder), "nothing pending after the timeout");
  FuzzCheck(KeyDecoderRead(decoder) == -1, "an empty queue reads -1");
  out.reports = decoder.reports;
  out.report_row = decoder.report_row;
  out.report_column = decoder.report_column;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  KeySide side = data[0] & 1 ? KeySide::kCaller : KeySide::kSysop;
  bool utf8 = data[0] & 2;
  // A read never holds more bytes than the queue has room for keys.
  size_t read_size = 1 + (data[0] >> 2) % 64;
  std::string_view bytes = FuzzBytes(data + 1, size - 1);

  Decoded one_by_one = Decode(side, utf8, bytes, 1);
  Decoded in_reads = Decode(side, utf8, bytes, read_size);
  FuzzCheck(one_by_one.keys == in_reads.keys, "the same keys whatever the reads");
  FuzzCheck(one_by_one.reports == in_reads.reports &&
                one_by_one.report_row == in_reads.report_row &&
                one_by_one.report_column == in_reads.report_column,
            "the same cursor reports whatever the reads");
  FuzzCheck(one_by_one.keys.size() <= bytes.size(), "no more keys than bytes");
  for (int key : one_by_one.keys) {
    int unmarked = key >= kPastedKey ? key - kPastedKey : key;
    FuzzCheck(unmarked >= 0 && unmarked < kExtendedKey + 0x100,
              "a key is a byte or an extended key, pasted or not");
  }
  return 0;
}
