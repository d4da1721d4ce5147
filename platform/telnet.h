// Telnet on a DOOR32.SYS socket: the BBS has already negotiated the
// session, so the door only has to keep the caller's telnet commands out of
// the key stream and escape FFh on the way out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct TelnetDecoder {
  enum State : uint8_t { kData, kIac, kOption, kSub, kSubIac, kAfterCr };
  State state = kData;
  // The start of the subnegotiation under way (its length counts on past
  // what is kept), and the window size the caller's client last reported
  // (NAWS); 0 until it reports one.
  uint8_t sub[5] = {};
  uint32_t sub_length = 0;
  uint16_t window_columns = 0;
  uint16_t window_rows = 0;
};

// Appends the data bytes of raw to out and consumes the commands: IAC IAC is
// one FFh, IAC WILL/WONT/DO/DONT and their option, IAC SB ... IAC SE (of any
// length: nothing inside is ever a key) and every other IAC command are
// dropped, CR NUL and CR LF are one CR. Inside a subnegotiation IAC IAC is
// part of it; IAC and any other command ends a malformed one and is read
// as that command, so a client's next command ends an IAC SB that lost its
// IAC SE. A window size (NAWS) is kept in the decoder. The decoder keeps its state, so a command split across reads is
// still consumed.
void TelnetDecode(TelnetDecoder& decoder, std::string_view raw,
                  std::string& out);
// Appends bytes to out with every FFh doubled.
void TelnetEncode(std::string_view bytes, std::string& out);
