// A packet's header fields for the tests: from, to, sequence and board
// name, dated 2026-12-22, with an empty body.
#pragma once

#include <string>

#include "league/packet.h"

inline LeaguePacket PacketFrom(FtnAddress from, FtnAddress to, uint32_t sequence,
                               const std::string& board) {
  LeaguePacket p;
  p.from = from;
  p.to = to;
  p.sequence = sequence;
  p.year = 2026;
  p.month = 12;
  p.day = 22;
  p.board = board;
  return p;
}
