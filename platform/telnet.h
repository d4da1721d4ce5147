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
  int sub_length = 0;  // bytes of the subnegotiation under way
};

// A subnegotiation longer than this is no real one (the door asks for
// none): it is dropped and what follows is read as data again, so an
// IAC SB that never ends cannot swallow every later key.
constexpr int kTelnetMaxSubnegotiation = 512;

// Appends the data bytes of raw to out and consumes the commands: IAC IAC is
// one FFh, IAC WILL/WONT/DO/DONT and their option, IAC SB ... IAC SE (up
// to kTelnetMaxSubnegotiation bytes) and every other IAC command are
// dropped, CR NUL and CR LF are one CR. The
// decoder keeps its state, so a command split across reads is still
// consumed.
void TelnetDecode(TelnetDecoder& decoder, std::string_view raw,
                  std::string& out);
// Appends bytes to out with every FFh doubled.
void TelnetEncode(std::string_view bytes, std::string& out);
