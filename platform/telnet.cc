#include "platform/telnet.h"

namespace {
constexpr uint8_t kIacByte = 0xFF;
constexpr uint8_t kSe = 0xF0;
constexpr uint8_t kSb = 0xFA;
constexpr uint8_t kWill = 0xFB;
constexpr uint8_t kDont = 0xFE;
constexpr uint8_t kNaws = 31;

void KeepSubByte(TelnetDecoder& decoder, uint8_t c) {
  if (decoder.sub_length < sizeof decoder.sub) decoder.sub[decoder.sub_length] = c;
  if (decoder.sub_length < 0xFFFFFFFF) ++decoder.sub_length;
}

// IAC SE: a window size of NAWS, 0 (unknown) sides left as they were.
void EndSub(TelnetDecoder& decoder) {
  if (decoder.sub_length != 5 || decoder.sub[0] != kNaws) return;
  int columns = decoder.sub[1] << 8 | decoder.sub[2];
  int rows = decoder.sub[3] << 8 | decoder.sub[4];
  if (columns > 0) decoder.window_columns = static_cast<uint16_t>(columns);
  if (rows > 0) decoder.window_rows = static_cast<uint16_t>(rows);
}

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
          decoder.sub_length = 0;
        } else {
          decoder.state = TelnetDecoder::kData;  // NOP, GA, AYT and the rest
        }
        break;
      case TelnetDecoder::kOption:
        decoder.state = TelnetDecoder::kData;
        break;
      case TelnetDecoder::kSub:
        if (c == kIacByte) {
          decoder.state = TelnetDecoder::kSubIac;
        } else {
          KeepSubByte(decoder, c);
        }
        break;
      case TelnetDecoder::kSubIac:
        // IAC SE ends the subnegotiation and IAC IAC is a byte inside it;
        // any other command ends a malformed one and is taken as itself.
        if (c == kSe) {
          EndSub(decoder);
          decoder.state = TelnetDecoder::kData;
        } else if (c == kIacByte) {
          KeepSubByte(decoder, c);
          decoder.state = TelnetDecoder::kSub;
        } else if (c == kSb) {
          decoder.sub_length = 0;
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
