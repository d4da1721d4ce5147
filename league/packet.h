// The league packet: what one board tells another in one file carried by
// the mailer. One binary format with explicit little-endian fields:
//
//   header (34 bytes): magic "ZLVP", version, sender zone/net/node,
//     receiver zone/net/node, sequence number, date, body length and the
//     CRC-32 of the body;
//   body: the sender's board name, its viruses in use, its news
//     headlines, and the mails (and bounces) for the receiver.
//
// Packets are outside input: DecodeLeaguePacket checks every count, length
// and string, and any fault makes the whole packet bad.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "league/league_config.h"
#include "league/league_state.h"

constexpr char kPacketMagic[] = "ZLVP";
constexpr uint16_t kPacketVersion = 1;
constexpr size_t kPacketHeaderSize = 34;
constexpr size_t kMaxPacketBytes = 256 * 1024;
constexpr size_t kMaxPacketViruses = 100;
constexpr size_t kMaxPacketHeadlines = 40;
constexpr size_t kMaxHeadlineLength = 160;
constexpr size_t kMaxPacketMails = 50;
constexpr size_t kMaxMailNameLength = 50;
constexpr size_t kMaxMailTopicLength = 70;
constexpr size_t kMaxMailLines = 15;
constexpr size_t kMaxMailLineLength = 255;

enum class LeagueMailKind : uint8_t {
  kFromVirus = 0,  // a caller's mail: delivered from "NAME@BOARD", bounced when NAME is unknown
  kNotice = 1,     // Zelvina's own (a bounce): delivered from "Zelvina", never bounced again
};

struct LeagueMail {
  LeagueMailKind kind = LeagueMailKind::kFromVirus;
  std::string to_name;    // the virus on the receiving board
  std::string from_name;  // the sending virus, without colour codes ("" for a notice)
  std::string topic;
  std::vector<std::string> lines;  // 1 to 15
  bool operator==(const LeagueMail&) const = default;
};

struct LeaguePacket {
  FtnAddress from, to;
  uint32_t sequence = 0;
  uint16_t year = 0;
  uint8_t month = 0, day = 0;
  std::string board;                    // the sender's board name
  std::vector<LeagueVirus> viruses;     // board field unused (it is `board`)
  std::vector<std::string> headlines;
  std::vector<LeagueMail> mails;
};

// The packet's bytes. The packet must be within the bounds above (the
// exporter builds it so); strings are written as they are.
std::string EncodeLeaguePacket(const LeaguePacket& packet);

// Reads a packet's bytes. False, with a short reason, when anything is
// wrong: too short or too long, magic, version, length, checksum, a count
// or string length over its bound, a string that fails the game's filters,
// a value out of its range, or bytes left over.
bool DecodeLeaguePacket(std::string_view bytes, LeaguePacket* packet, std::string* error);

// --- The field groups the packet shares with the league's own files ---
struct ByteWriter;
struct ByteReader;
void PutFtnAddress(ByteWriter& w, const FtnAddress& address);
FtnAddress GetFtnAddress(ByteReader& r);
// A virus: name, max_size, level, dead. The reader returns what is wrong
// (nullptr when nothing); its board is left empty.
void PutLeagueVirus(ByteWriter& w, const LeagueVirus& virus);
const char* GetLeagueVirus(ByteReader& r, LeagueVirus* virus);
// A mail: kind, receiver, sender, topic, its 1 to 15 lines.
void PutLeagueMail(ByteWriter& w, const LeagueMail& mail);
const char* GetLeagueMail(ByteReader& r, LeagueMail* mail);

// The CRC-32 of IEEE 802.3 (as zip and PNG use).
uint32_t Crc32(std::string_view bytes);

// Whether a text from another board may be shown here: no control bytes
// and no |CL or |CR, at most max bytes.
bool LeagueTextIsSafe(std::string_view text, size_t max);
// Text made safe to send: control bytes and the screen codes |CL and |CR
// removed, cut to max bytes.
std::string CleanLeagueText(std::string_view text, size_t max);
