#include "platform/telnet.h"

namespace {
constexpr uint8_t kIacByte = 0xFF;
constexpr uint8_t kSe = 0xF0;
constexpr uint8_t kSb = 0xFA;
constexpr uint8_t kWill = 0xFB;
constexpr uint8_t kDont = 0xFE;
}  // namespace

void TelnetDecode(TelnetDecoder& decoder, std::string_view raw,
                  std::string& out) {
  for (char ch : raw) {
    uint8_t c = static_cast<uint8_t>(ch);
    switch (decoder.state) {
      case TelnetDecoder::kAfterCr:
        decoder.state = TelnetDecoder::kData;
        if (c == 0x00 || c == 0x0A) break;  // the Enter was already taken
        [[fallthrough]];
      case TelnetDecoder::kData:
        if (c == kIacByte) {
          decoder.state = TelnetDecoder::kIac;
        } else {
          out.push_back(ch);
          if (c == 0x0D) decoder.state = TelnetDecoder::kAfterCr;
        }
        break;
      case TelnetDecoder::kIac:
        if (c == kIacByte) {
          out.push_back(ch);
          decoder.state = TelnetDecoder::kData;
        } else if (c >= kWill && c <= kDont) {
          decoder.state = TelnetDecoder::kOption;
        } else if (c == kSb) {
          decoder.state = TelnetDecoder::kSub;
        } else {
          decoder.state = TelnetDecoder::kData;  // NOP, GA, AYT and the rest
        }
        break;
      case TelnetDecoder::kOption:
        decoder.state = TelnetDecoder::kData;
        break;
      case TelnetDecoder::kSub:
        if (c == kIacByte) decoder.state = TelnetDecoder::kSubIac;
        break;
      case TelnetDecoder::kSubIac:
        // IAC SE ends the subnegotiation and IAC IAC is a byte inside it;
        // any other command ends a malformed one and is taken as itself.
        if (c == kSe) {
          decoder.state = TelnetDecoder::kData;
        } else if (c == kIacByte || c == kSb) {
          decoder.state = TelnetDecoder::kSub;  // IAC SB: a new one starts
        } else if (c >= kWill && c <= kDont) {
          decoder.state = TelnetDecoder::kOption;
        } else {
          decoder.state = TelnetDecoder::kData;
        }
        break;
    }
  }
}

void TelnetEncode(std::string_view bytes, std::string& out) {
  for (char ch : bytes) {
    out.push_back(ch);
    if (static_cast<uint8_t>(ch) == kIacByte) out.push_back(ch);
  }
}
