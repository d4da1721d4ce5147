// The league packet another board's mailer delivers. When the first byte is
// odd, the header's body length and CRC-32 are set to match the body first,
// so the fuzzer reaches the body's reader instead of stopping at the
// checksum. A packet either reads or says why; one that reads keeps every
// bound and means the same once encoded again. A reader takes more than
// the writer makes (a version 1 packet of an older board, mail addresses
// left zero for the header's, a MAC the writer adds only with the secret),
// so the bytes themselves come back only from a version 2 packet whose
// mails spell their addresses out, as our export writes them.
#include <string>

#include "league/packet.h"
#include "records/le_fields.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr size_t kVersionOffset = 4;
constexpr size_t kLengthOffset = 26;  // then the CRC-32 at 30

// Whether no mail can have left an address or its board to the header.
bool AddressesSpelledOut(const LeaguePacket& packet) {
  for (const LeagueMail& mail : packet.mails)
    if (mail.origin == packet.from || mail.destination == packet.to ||
        mail.origin_board == packet.board)
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string bytes(FuzzBytes(data + 1, size - 1));
  if ((data[0] & 1) && bytes.size() >= kPacketHeaderSize) {
    std::string_view body = std::string_view(bytes).substr(kPacketHeaderSize);
    PutU32(bytes, kLengthOffset, static_cast<uint32_t>(body.size()));
    PutU32(bytes, kLengthOffset + 4, Crc32(body));
  }
  LeaguePacket packet;
  std::string error;
  if (!DecodeLeaguePacket(bytes, &packet, &error)) {
    FuzzCheck(!error.empty(), "a bad packet says why");
    return 0;
  }
  FuzzCheck(packet.viruses.size() <= kMaxPacketViruses, "viruses bounded");
  FuzzCheck(packet.headlines.size() <= kMaxPacketHeadlines, "headlines bounded");
  for (const std::string& line : packet.headlines)
    FuzzCheck(LeagueTextIsSafe(line, kMaxHeadlineLength), "a headline is safe to show");
  FuzzCheck(packet.mails.size() <= kMaxPacketMails, "mails bounded");
  for (const LeagueMail& mail : packet.mails) {
    FuzzCheck(!mail.lines.empty() && mail.lines.size() <= kMaxMailLines, "1 to 15 mail lines");
    FuzzCheck(mail.to_name.size() <= kMaxMailNameLength &&
                  mail.from_name.size() <= kMaxMailNameLength &&
                  mail.topic.size() <= kMaxMailTopicLength,
              "mail names and topic bounded");
    for (const std::string& line : mail.lines)
      FuzzCheck(LeagueTextIsSafe(line, kMaxMailLineLength), "a mail line is safe to show");
  }
  const std::string again = EncodeLeaguePacket(packet);
  LeaguePacket reread;
  FuzzCheck(DecodeLeaguePacket(again, &reread, &error), "a packet read encodes to one that reads");
  reread.signed_packet = packet.signed_packet;
  FuzzCheck(reread == packet, "decode(encode(decode(packet))) == decode(packet)");
  std::string_view unsigned_part(bytes);
  if (packet.signed_packet) unsigned_part.remove_suffix(kPacketMacSize);
  if (GetU16(bytes, kVersionOffset) == kPacketVersion && AddressesSpelledOut(packet))
    FuzzCheck(again == unsigned_part, "encode(decode(packet)) == packet");
  return 0;
}
