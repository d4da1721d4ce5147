// The telnet decoder of a DOOR32.SYS socket. The first byte says where the
// input is split into two reads: the data decoded never depends on the split
// (a command may arrive across reads), is never longer than what came in,
// and data sent through TelnetEncode decodes to itself (a CR then LF or NUL
// is one Enter, so those pairs come back as the CR alone).
#include <string>

#include "platform/telnet.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view raw = FuzzBytes(data + 1, size - 1);
  size_t split = raw.empty() ? 0 : data[0] % (raw.size() + 1);

  TelnetDecoder whole_decoder;
  std::string whole;
  TelnetDecode(whole_decoder, raw, whole);
  FuzzCheck(whole.size() <= raw.size(), "decoded data is no longer than the input");

  TelnetDecoder split_decoder;
  std::string split_out;
  TelnetDecode(split_decoder, raw.substr(0, split), split_out);
  TelnetDecode(split_decoder, raw.substr(split), split_out);
  FuzzCheck(split_out == whole, "a split read decodes the same");

  std::string encoded;
  TelnetEncode(raw, encoded);
  TelnetDecoder round_decoder;
  std::string decoded;
  TelnetDecode(round_decoder, encoded, decoded);
  std::string expected;
  for (size_t i = 0; i < raw.size(); ++i) {
    bool after_cr = i > 0 && raw[i - 1] == '\r';
    if (after_cr && (raw[i] == '\n' || raw[i] == '\0')) continue;
    expected.push_back(raw[i]);
  }
  FuzzCheck(decoded == expected, "decode(encode(x)) == x");
  return 0;
}
