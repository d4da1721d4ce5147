/*
 * Converts league packets between LeaguePacket and bytes, and supplies the checksum, MAC and text
 * rules this needs. A packet is a header, a body whose length and CRC-32 the header holds, and an
 * optional MAC over both. EncodeLeaguePacket builds the body first and writes without checking
 * values; DecodeLeaguePacket checks the frame, then ReadBody takes the fields in the same order
 * and stops at the first fault. Any change to the layout must therefore be made on both sides and
 * tied to a version. Decoding does not verify the MAC or compare the sequence with the date;
 * PacketMacValid and SequenceFitsDate are separate calls.
 */
#include "league/packet.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>

#include "door/door.h"
#include "league/byte_stream.h"
#include "league/league_store.h"
#include "records/names.h"

namespace {

constexpr int kMaxStealthLevel = 12;

// Each entry is the CRC-32 step for one byte value, worked low bit first with the reflected
// polynomial. Entry 128, for example, is shifted down to 1 in seven rounds, and the eighth turns
// it into the polynomial itself.
std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

// The cast matters where char is signed: bytes from 0x80 up would be negative there and count as
// control bytes.
bool IsControl(char c) {
  auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7F;
}

// Returns false so that a caller can record the reason and leave in one statement; error may be
// null.
bool Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

// A board's viruses and headlines, read and checked.
bool ReadRanking(ByteReader& r, const std::string& board, std::vector<LeagueVirus>* out_viruses,
                 std::vector<std::string>* out_headlines, std::string* error) {
  size_t viruses = r.Count(kMaxPacketViruses);
  if (!r.ok) return Fail(error, "too many viruses");
  for (size_t i = 0; i < viruses; ++i) {
    LeagueVirus v;
    // GetLeagueVirus checks only lengths and ranges; whether the name is acceptable is judged
    // here.
    if (const char* fault = GetLeagueVirus(r, &v)) return Fail(error, fault);
    if (JudgeNameText(v.name) != NameVerdict::kAccepted) return Fail(error, "virus name not allowed");
    // The board is not sent with each virus, so it is filled in from the packet or section being
    // read.
    v.board = board;
    out_viruses->push_back(v);
  }
  size_t headlines = r.Count(kMaxPacketHeadlines);
  if (!r.ok) return Fail(error, "too many headlines");
  for (size_t i = 0; i < headlines; ++i) {
    std::string line = r.Text(kMaxHeadlineLength);
    if (!r.ok) return Fail(error, "headline cut short or too long");
    if (line.empty() || !LeagueTextIsSafe(line, kMaxHeadlineLength))
      return Fail(error, "headline empty or with a control byte or screen code");
    out_headlines->push_back(line);
  }
  return true;
}

void PutRanking(ByteWriter& w, const std::vector<LeagueVirus>& viruses,
                const std::vector<std::string>& headlines) {
  // Counts are written in 16 bits, so a list must stay within 65535 entries, and within the
  // reader's own limits to be accepted.
  w.U16(static_cast<uint16_t>(viruses.size()));
  for (const LeagueVirus& v : viruses) PutLeagueVirus(w, v);
  w.U16(static_cast<uint16_t>(headlines.size()));
  for (const std::string& line : headlines) w.Text(line);
}

// A range test only: it knows no month lengths, so 31 February passes, and the year is not looked
// at.
bool DateInRange(int month, int day) { return month >= 1 && month <= 12 && day >= 1 && day <= 31; }

// The body after the header, read field by field; false at the first fault.
bool ReadBody(ByteReader& r, uint16_t version, LeaguePacket* p, std::string* error) {
  p->board = r.Text(kMaxBoardNameLength);
  if (!r.ok) return Fail(error, "board name cut short or too long");
  if (!ValidBoardName(p->board)) return Fail(error, "board name not allowed");
  if (!ReadRanking(r, p->board, &p->viruses, &p->headlines, error)) return false;

  // Version 1 has no forwarded boards, so there the mail count follows directly after the
  // headlines.
  if (version >= 2) {
    size_t sections = r.Count(kMaxLeagueLinks);
    if (!r.ok) return Fail(error, "too many forwarded boards");
    for (size_t i = 0; i < sections; ++i) {
      LeagueSection s;
      s.origin = GetFtnAddress(r);
      s.board = r.Text(kMaxBoardNameLength);
      s.sequence = r.U32();
      s.year = r.U16();
      s.month = r.U8();
      s.day = r.U8();
      if (!r.ok) return Fail(error, "forwarded board cut short");
      // A section must name its origin itself: zone 0 is a fault here, while in a mail it stands
      // for the packet's sender.
      if (s.origin.zone == 0 || !ValidBoardName(s.board) || s.sequence == 0 ||
          !DateInRange(s.month, s.day))
        return Fail(error, "forwarded board's address, name, sequence or date not allowed");
      if (!ReadRanking(r, s.board, &s.viruses, &s.headlines, error)) return false;
      p->forwarded.push_back(std::move(s));
    }
  }

  size_t mails = r.Count(kMaxPacketMails);
  if (!r.ok) return Fail(error, "too many mails");
  for (size_t i = 0; i < mails; ++i) {
    LeagueMail m;
    if (version >= 2) {
      m.origin = GetFtnAddress(r);
      m.origin_board = r.Text(kMaxBoardNameLength);
      m.destination = GetFtnAddress(r);
      // Version 2 mails lack this field. Reading it anyway would take the first four bytes of the
      // mail that follows.
      if (version >= 3) m.first_packet = r.U32();
      if (!r.ok) return Fail(error, "mail cut short");
      // An empty board of origin is allowed at this point because it is filled in from the packet
      // below.
      if (!m.origin_board.empty() && !ValidBoardName(m.origin_board))
        return Fail(error, "mail's board of origin not allowed");
    }
    if (const char* fault = GetLeagueMail(r, &m)) return Fail(error, fault);
    if (m.to_name.empty() || !LeagueTextIsSafe(m.to_name, kMaxMailNameLength) ||
        !LeagueTextIsSafe(m.topic, kMaxMailTopicLength))
      return Fail(error, "mail receiver or topic not allowed");
    // A notice must come without a sender. For other mail the name must be accepted and hold no
    // codes, which shows in StripCodes leaving it unchanged.
    bool sender_ok = m.kind == LeagueMailKind::kNotice
                         ? m.from_name.empty()
                         : JudgeNameText(m.from_name) == NameVerdict::kAccepted &&
                               StripCodes(m.from_name) == m.from_name;
    if (!sender_ok) return Fail(error, "mail sender not allowed");
    for (const std::string& line : m.lines)
      if (!LeagueTextIsSafe(line, kMaxMailLineLength))
        return Fail(error, "mail line with a control byte or screen code");
    // Mails that don't give their own origin, board or destination take the packet's. This relies
    // on DecodeLeaguePacket having set from and to before the body is read, and on the board name
    // read at the top.
    if (m.origin.zone == 0) m.origin = p->from;
    if (m.origin_board.empty()) m.origin_board = p->board;
    if (m.destination.zone == 0) m.destination = p->to;
    p->mails.push_back(std::move(m));
  }
  // The MAC is not part of what this reader sees, so any remaining byte means that the counts and
  // the contents disagree.
  if (!r.AtEnd()) return Fail(error, "bytes left over after the mails");
  return true;
}

}  // namespace

void PutFtnAddress(ByteWriter& w, const FtnAddress& a) {
  w.U16(a.zone);
  w.U16(a.net);
  w.U16(a.node);
}

// Does not test r.ok, so the caller must do so before using the address.
FtnAddress GetFtnAddress(ByteReader& r) {
  FtnAddress a;
  a.zone = r.U16();
  a.net = r.U16();
  a.node = r.U16();
  return a;
}

void PutLeagueVirus(ByteWriter& w, const LeagueVirus& v) {
  w.Text(v.name);
  w.I32(v.max_size);
  w.U8(static_cast<uint8_t>(v.level));
  w.U8(v.dead ? 1 : 0);
}

// Returns null on success, otherwise the reason as a fixed text. The virus may be partly filled
// after a fault, so it must not be used then.
const char* GetLeagueVirus(ByteReader& r, LeagueVirus* v) {
  v->name = r.Text(static_cast<size_t>(kMaxVirusNameLength));
  v->max_size = r.I32();
  v->level = r.U8();
  uint8_t dead = r.U8();
  if (!r.ok) return "virus cut short or its name too long";
  // The state byte must be exactly 0 or 1; other values are refused rather than read as true.
  if (v->max_size < 0 || v->level > kMaxStealthLevel || dead > 1)
    return "virus size, level or state out of range";
  v->dead = dead == 1;
  return nullptr;
}

void PutLeagueMail(ByteWriter& w, const LeagueMail& m) {
  w.U8(static_cast<uint8_t>(m.kind));
  w.Text(m.to_name);
  w.Text(m.from_name);
  w.Text(m.topic);
  // The line count is a single byte, and GetLeagueMail refuses 0 lines or more than kMaxMailLines,
  // so the sender has to keep within that.
  w.U8(static_cast<uint8_t>(m.lines.size()));
  for (const std::string& line : m.lines) w.Text(line);
}

// Reads just what PutLeagueMail writes. Origin, board, destination and first_packet stand before
// it in a packet and are handled by ReadBody, which also judges the names and text that are only
// measured here.
const char* GetLeagueMail(ByteReader& r, LeagueMail* m) {
  uint8_t kind = r.U8();
  m->to_name = r.Text(kMaxMailNameLength);
  m->from_name = r.Text(kMaxMailNameLength);
  m->topic = r.Text(kMaxMailTopicLength);
  size_t lines = r.U8();
  if (!r.ok) return "mail cut short or a name or topic too long";
  // The range is tested before the cast, so that no value outside the known kinds gets into the
  // enum.
  if (kind > 1) return "mail of an unknown kind";
  m->kind = static_cast<LeagueMailKind>(kind);
  if (lines < 1 || lines > kMaxMailLines) return "mail line count out of range";
  // Clearing first keeps the lines of an earlier mail out when the caller reuses the object.
  m->lines.clear();
  for (size_t k = 0; k < lines; ++k) {
    m->lines.push_back(r.Text(kMaxMailLineLength));
    if (!r.ok) return "mail line cut short";
  }
  return nullptr;
}

// The usual CRC-32, starting from all ones and inverted at the end: "123456789" gives 0xCBF43926
// and empty input gives 0. The table is built once, at the first call.
uint32_t Crc32(std::string_view bytes) {
  static const std::array<uint32_t, 256> table = MakeCrcTable();
  uint32_t c = 0xFFFFFFFFu;
  for (char ch : bytes) c = table[(c ^ static_cast<uint8_t>(ch)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// The limit counts bytes, codes included. Of the pipe codes only clear screen and line break are
// refused; other kinds pass.
bool LeagueTextIsSafe(std::string_view text, size_t max) {
  if (text.size() > max) return false;
  for (char c : text)
    if (IsControl(c)) return false;
  for (size_t i = 0; i < text.size();) {
    PipeCode code = ReadPipeCode(text, i);
    if (code.kind == PipeCode::kClearScreen || code.kind == PipeCode::kLineBreak) return false;
    // Moving on by the whole code keeps the inside of one code from being read as the start of
    // another.
    i += code.length;
  }
  return true;
}

// Control bytes go first, since one could stand in the middle of a screen code and hide it until
// it is taken out.
std::string CleanLeagueText(std::string_view text, size_t max) {
  std::string clean;
  for (char c : text)
    if (!IsControl(c)) clean.push_back(c);
  // Taking out one screen code can join the bytes around it into another
  // ("|C|CLR"), so look again until none is left.
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = 0; i < clean.size();) {
      PipeCode code = ReadPipeCode(clean, i);
      if (code.kind == PipeCode::kClearScreen || code.kind == PipeCode::kLineBreak) {
        clean.erase(i, code.length);
        changed = true;
        // The scan starts again at 0 because a newly joined code can begin before the place of the
        // removal.
        break;
      }
      i += code.length;
    }
  }
  // The cut comes last, so removed bytes don't count: with max 5, "ab", a bell and "cde" keep all
  // five letters.
  if (clean.size() > max) clean.resize(max);
  return clean;
}

// The body is written first because the header needs its length and checksum. Fields are put out
// without a version test, so they must be those ReadBody expects for kPacketVersion.
std::string EncodeLeaguePacket(const LeaguePacket& p, std::string_view secret) {
  ByteWriter body;
  body.Text(p.board);
  PutRanking(body, p.viruses, p.headlines);
  body.U16(static_cast<uint16_t>(p.forwarded.size()));
  for (const LeagueSection& s : p.forwarded) {
    PutFtnAddress(body, s.origin);
    body.Text(s.board);
    body.U32(s.sequence);
    body.U16(s.year);
    body.U8(s.month);
    body.U8(s.day);
    PutRanking(body, s.viruses, s.headlines);
  }
  body.U16(static_cast<uint16_t>(p.mails.size()));
  for (const LeagueMail& m : p.mails) {
    PutFtnAddress(body, m.origin);
    body.Text(m.origin_board);
    PutFtnAddress(body, m.destination);
    body.U32(m.first_packet);
    PutLeagueMail(body, m);
  }
  ByteWriter w;
  w.bytes.append(kPacketMagic, 4);
  w.U16(kPacketVersion);
  PutFtnAddress(w, p.from);
  PutFtnAddress(w, p.to);
  w.U32(p.sequence);
  w.U16(p.year);
  w.U8(p.month);
  w.U8(p.day);
  w.U32(static_cast<uint32_t>(body.bytes.size()));
  w.U32(Crc32(body.bytes));
  std::string bytes = w.bytes + body.bytes;
  // The MAC covers the header too, so a changed address, date or sequence breaks it as well. The
  // length field leaves it out, which is how the decoder notices it.
  if (!secret.empty()) bytes += HmacSha256(secret, bytes);
  return bytes;
}

// Returns the 32 raw bytes of the MAC, not hex text.
std::string HmacSha256(std::string_view key, std::string_view bytes) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), mac, &length);
  return std::string(reinterpret_cast<const char*>(mac), length);
}

bool PacketMacValid(std::string_view bytes, std::string_view secret) {
  // Without a secret no packet counts as valid, and the size test keeps the subtraction below from
  // wrapping.
  if (secret.empty() || bytes.size() < kPacketHeaderSize + kPacketMacSize) return false;
  std::string_view signed_part = bytes.substr(0, bytes.size() - kPacketMacSize);
  std::string expected = HmacSha256(secret, signed_part);
  // The size is compared first because CRYPTO_memcmp reads the full length from both sides. Its
  // time does not depend on where the bytes differ.
  return expected.size() == kPacketMacSize &&
         CRYPTO_memcmp(expected.data(), bytes.data() + signed_part.size(), kPacketMacSize) == 0;
}

// Counts to the start of the day: 2 January 2025 gives 86400, and earlier years give negative
// numbers.
int64_t SecondsSince2025(int year, int month, int day) {
  return static_cast<int64_t>(DayNumber(year, month, day) - DayNumber(2025, 1, 1)) * 86400;
}

// Treats the sequence as seconds since 2025 and allows two days beyond the start of the packet's
// date. For 2 January 2025 the limit is 86400 + 172800 = 259200. The signed 64-bit comparison
// keeps a negative limit, from a date well before 2025, from looking huge.
bool SequenceFitsDate(uint32_t sequence, int year, int month, int day) {
  return static_cast<int64_t>(sequence) <= SecondsSince2025(year, month, day) + 2 * 86400;
}

// Everything is read into a local packet and moved out at the end, so *packet is unchanged when
// this returns false.
bool DecodeLeaguePacket(std::string_view bytes, LeaguePacket* packet, std::string* error) {
  if (bytes.size() > kMaxPacketBytes) return Fail(error, "larger than 2 MB");
  if (bytes.size() < kPacketHeaderSize) return Fail(error, "shorter than its header");
  if (bytes.substr(0, 4) != std::string_view(kPacketMagic, 4)) return Fail(error, "not a league packet");
  ByteReader r(bytes, 4);
  LeaguePacket p;
  uint16_t version = r.U16();
  if (version < 1 || version > kPacketVersion) return Fail(error, "packet version not known here");
  p.from = GetFtnAddress(r);
  p.to = GetFtnAddress(r);
  p.sequence = r.U32();
  p.year = r.U16();
  p.month = r.U8();
  p.day = r.U8();
  uint32_t length = r.U32();
  uint32_t crc = r.U32();
  // Version 2 and later may end in a MAC after the body.
  size_t rest = bytes.size() - kPacketHeaderSize;
  // The length decides whether a MAC follows: with length 100, a rest of 100 is unsigned and a
  // rest of 132 carries the 32-byte MAC. Other sizes are refused, and so is 132 in version 1.
  if (length == rest) {
    p.signed_packet = false;
  } else if (version >= 2 && rest >= kPacketMacSize && length == rest - kPacketMacSize) {
    // Says only that there is room for a MAC after the body; whether it is right is for
    // PacketMacValid to tell.
    p.signed_packet = true;
  } else {
    return Fail(error, "length does not match");
  }
  std::string_view body = bytes.substr(kPacketHeaderSize, length);
  // Damage to the body is caught here before any of its fields are read. The checksum does not
  // cover the header, whose values are tested on their own.
  if (Crc32(body) != crc) return Fail(error, "checksum does not match");
  if (!DateInRange(p.month, p.day)) return Fail(error, "date out of range");
  if (p.sequence == 0) return Fail(error, "sequence number 0");
  // A second reader limited to the body lets the end test in ReadBody work with or without a MAC.
  ByteReader b(body);
  if (!ReadBody(b, version, &p, error)) return false;
  *packet = std::move(p);
  return true;
}
