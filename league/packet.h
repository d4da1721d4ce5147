// The league packet: what one board tells another in one file carried by
// the mailer. One binary format with explicit little-endian fields:
//
//   header (34 bytes): magic "ZLVP", version, sender zone/net/node,
//     receiver zone/net/node, sequence number, date, body length and the
//     CRC-32 of the body;
//   body: the sender's board name, its viruses in use, its news
//     headlines, (version 2) the sections of other boards a hub forwards,
//     and the mails (and bounces) for the receiver or, through a hub, for
//     boards beyond it;
//   (version 2, a link with a secret) the HMAC-SHA256 of header and body
//     under the link's secret, 32 bytes after the body;
//   (version 3) each mail's first packet, so that a mail carried again is
//     known.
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
constexpr uint16_t kPacketVersion = 3;
constexpr size_t kPacketHeaderSize = 34;
constexpr size_t kPacketMacSize = 32;
// A hub's packet carries up to 100 boards' sections: 2 MB holds them all
// at their bounds with 50 full mails.
constexpr size_t kMaxPacketBytes = 2 * 1024 * 1024;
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
  // The board the mail was written on and the board it goes to; a zero
  // address (zone 0) stands for the packet's sender and receiver, and an
  // empty origin board for the sender's board name. A hub passes a mail on
  // towards its destination.
  FtnAddress origin, destination;
  std::string origin_board;
  // The sequence of the first of the sender's packets that carried it (0:
  // not told). A mail whose packet the mailer did send, though the sender
  // never learned so (the session died before the mailer removed it), is
  // carried again in the sender's next packet: a receiver that applied a
  // packet at least that new has it already.
  uint32_t first_packet = 0;
  bool operator==(const LeagueMail&) const = default;
};

// Another board's ranking and headlines as a hub forwards them: the board
// of origin, the sequence and date of the packet they came in.
struct LeagueSection {
  FtnAddress origin;
  std::string board;
  uint32_t sequence = 0;
  uint16_t year = 0;
  uint8_t month = 0, day = 0;
  std::vector<LeagueVirus> viruses;
  std::vector<std::string> headlines;
  bool operator==(const LeagueSection&) const = default;
};

struct LeaguePacket {
  FtnAddress from, to;
  uint32_t sequence = 0;
  uint16_t year = 0;
  uint8_t month = 0, day = 0;
  std::string board;                    // the sender's board name
  std::vector<LeagueVirus> viruses;     // board field unused (it is `board`)
  std::vector<std::string> headlines;
  std::vector<LeagueSection> forwarded;  // other boards' sections (a hub's packet)
  std::vector<LeagueMail> mails;
  bool signed_packet = false;  // read: it carries a MAC (checked by PacketMacValid)
  bool operator==(const LeaguePacket&) const = default;
};

// The packet's bytes, version 3, with the MAC under secret when secret is
// not empty. The packet must be within the bounds above (the exporter
// builds it so); strings are written as they are.
std::string EncodeLeaguePacket(const LeaguePacket& packet, std::string_view secret = {});

// Reads a packet's bytes (version 1, 2 or 3). False, with a short reason,
// when anything is wrong: too short or too long, magic, version, length,
// checksum, a count or string length over its bound, a string that fails
// the game's filters, a value out of its range, or bytes left over. Mail
// origins and destinations left zero are filled in from the header.
bool DecodeLeaguePacket(std::string_view bytes, LeaguePacket* packet, std::string* error);
// Whether the packet's bytes end in the MAC of its header and body under
// secret (compared in constant time). False for a packet without one.
bool PacketMacValid(std::string_view bytes, std::string_view secret);
// HMAC-SHA256 of bytes under key (libcrypto), 32 bytes.
std::string HmacSha256(std::string_view key, std::string_view bytes);

// The seconds since 2025-01-01 00:00 at the start of a date: the clock
// part of every sequence number.
int64_t SecondsSince2025(int year, int month, int day);
// Whether a sequence number is within a day of its packet's date by that
// rule (at most the end of the day after it): a larger one would lock
// the real board out.
bool SequenceFitsDate(uint32_t sequence, int year, int month, int day);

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
