/*
 * Checks the packet format from both sides: a sample packet is encoded, decoded and compared field
 * by field, then cut or damaged to see that the reader refuses it with a fitting reason. Most
 * cases start from a fresh copy of the same sample, changed either before encoding, where the
 * length and checksum follow the change, or afterwards in the raw bytes, where they do not. The
 * bytes of the older version 2 are built from the current encoder, and the text rules for names,
 * headlines and mails are checked directly.
 */
#include "league/packet.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/league/packet_sample.h"

namespace {

// Other tests lean on this packet's shape. The damage cases expect mails[0] to be an ordinary mail
// of two lines and mails[1] a notice, and the offset of the first dead byte counts the 7
// characters of "Board A" and the 8 of "|15Bravo". Change these together.
LeaguePacket SamplePacket() {
  LeaguePacket p = PacketFrom({2, 100, 1}, {2, 100, 2}, 42, "Board A");
  p.viruses = {{"|15Bravo", "Board A", 5000, 3, false}, {"Goo`4ey", "Board A", 64, 1, true}};
  p.headlines = {"|15Bravo |05made it to level 3 today|15!",
                 "\xAE\xAE\xAE |13Gooey |05was killed by |13CONFIG.SYS|05 today.\xAF\xAF\xAF"};
  LeagueMail mail;
  mail.to_name = "Charlie";
  mail.from_name = "Bravo";
  mail.topic = "League mail";
  mail.lines = {"Hello from |12the other board", "> quoted"};
  // A notice leaves from_name empty; the reader refuses one that names a sender.
  LeagueMail notice;
  notice.kind = LeagueMailKind::kNotice;
  notice.to_name = "Delta";
  notice.topic = "Mail returned";
  notice.lines = {"no virus of that name plays on Board A."};
  p.mails = {mail, notice};
  return p;
}

TEST(LeaguePacket, RoundTripsEveryField) {
  LeaguePacket in = SamplePacket();
  std::string bytes = EncodeLeaguePacket(in);
  LeaguePacket out;
  std::string error;
  ASSERT_TRUE(DecodeLeaguePacket(bytes, &out, &error)) << error;
  EXPECT_EQ(out.from, in.from);
  EXPECT_EQ(out.to, in.to);
  EXPECT_EQ(out.sequence, 42u);
  EXPECT_EQ(out.year, 2026);
  EXPECT_EQ(out.month, 12);
  EXPECT_EQ(out.day, 22);
  EXPECT_EQ(out.board, "Board A");
  ASSERT_EQ(out.viruses.size(), 2u);
  EXPECT_EQ(out.viruses[0].name, "|15Bravo");
  EXPECT_EQ(out.viruses[0].board, "Board A");
  EXPECT_EQ(out.viruses[0].max_size, 5000);
  EXPECT_EQ(out.viruses[0].level, 3);
  EXPECT_FALSE(out.viruses[0].dead);
  EXPECT_TRUE(out.viruses[1].dead);
  EXPECT_EQ(out.headlines, in.headlines);
  // Mail origins and destinations left zero are the header's.
  std::vector<LeagueMail> expected = in.mails;
  for (LeagueMail& m : expected) {
    m.origin = in.from;
    m.origin_board = in.board;
    m.destination = in.to;
  }
  EXPECT_EQ(out.mails, expected);
  EXPECT_FALSE(out.signed_packet);
  // The header's fields sit where the format says, little-endian.
  EXPECT_EQ(bytes.substr(0, 4), "ZLVP");
  EXPECT_EQ(bytes[4], kPacketVersion);
  // One byte is enough here because 100 and 42 fit in the low byte, which comes first. The cast
  // keeps a byte above 127 from comparing as negative where char is signed.
  EXPECT_EQ(static_cast<unsigned char>(bytes[8]), 100);  // sender's net
  EXPECT_EQ(static_cast<unsigned char>(bytes[18]), 42);  // sequence
  // The length at byte 26 counts the body without the header. Only its two low bytes are joined
  // here, which holds while the sample's body stays under 65536 bytes; the shift binds before the
  // bar.
  EXPECT_EQ(bytes.size(), kPacketHeaderSize + (static_cast<unsigned char>(bytes[26]) |
                                               static_cast<unsigned char>(bytes[27]) << 8));
}

// Runs from the empty string to one byte short of the whole, so cuts fall in the header as well as
// in the body. A bare false is not enough: each refusal must also give a reason.
TEST(LeaguePacket, EveryCutIsBad) {
  std::string bytes = EncodeLeaguePacket(SamplePacket());
  for (size_t length = 0; length < bytes.size(); ++length) {
    LeaguePacket out;
    std::string error;
    EXPECT_FALSE(DecodeLeaguePacket(bytes.substr(0, length), &out, &error)) << length;
    EXPECT_FALSE(error.empty()) << length;
  }
}

// A packet broken one way; the reader must refuse it with a reason that
// names the fault.
struct Damage {
  const char* what;
  // Encoding comes after this change, so length and checksum match the bad value and the refusal
  // must come from the field's own check. This relies on the encoder writing such values out as
  // they are.
  std::function<void(LeaguePacket&)> change_packet;     // before encoding
  std::function<void(std::string&)> change_bytes;       // after encoding
  const char* reason;                                   // part of the error
};

// Writes the low byte first, so 42 becomes 2a 00 00 00. The four bytes from at must already exist
// in b; the string is not grown.
void SetU32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// The bytes a board of the release before writes (version 2): each mail
// without its first packet. Made from this version's: the body up to the
// mails, then each mail as it encodes alone, those 4 bytes cut.
std::string AsVersion2(const LeaguePacket& p) {
  // With no mails the encoded body ends right after the mail count, which gives the place where
  // the first mail starts.
  LeaguePacket one = p;
  one.mails.clear();
  std::string body = EncodeLeaguePacket(one).substr(kPacketHeaderSize);
  const size_t mails_at = body.size();  // after the mail count
  // The count takes two bytes, low byte first, and is 0 so far. Setting the low one turns 00 00
  // into 02 00 for the sample; the high byte stays 0, so this works for up to 255 mails.
  body[mails_at - 2] = static_cast<char>(p.mails.size());
  for (const LeagueMail& m : p.mails) {
    // Replaces the mail of the round before, so what follows mails_at is this one mail and nothing
    // else.
    one.mails = {m};
    std::string mail = EncodeLeaguePacket(one).substr(kPacketHeaderSize + mails_at);
    // Skips six bytes, the length byte of the origin board, its name and six more bytes, then cuts
    // the four of first_packet. With the sample's empty origin board that is 6 + 1 + 0 + 6 = 13,
    // so bytes 13 to 16 go.
    body += mail.erase(6 + 1 + m.origin_board.size() + 6, 4);
  }
  // The addresses, sequence and date of this header are right, but its version, length and
  // checksum belong to another body. All three are set anew below, once the body is final, since
  // the checksum covers the whole body.
  std::string bytes = EncodeLeaguePacket(one).substr(0, kPacketHeaderSize) + body;
  bytes[4] = 2;
  SetU32(bytes, 26, static_cast<uint32_t>(body.size()));
  SetU32(bytes, 30, Crc32(body));
  return bytes;
}

// A board not yet on this version still speaks with us: its packets read
// as they always did, their mails' first packet unknown (0).
TEST(LeaguePacket, AVersion2PacketStillReads) {
  LeaguePacket in = SamplePacket();
  // A number other than 0, so that the 0 expected from version 2 shows the field was really
  // absent.
  in.mails[0].first_packet = 41;
  LeaguePacket out;
  std::string error;
  ASSERT_TRUE(DecodeLeaguePacket(AsVersion2(in), &out, &error)) << error;
  ASSERT_EQ(out.mails.size(), in.mails.size());
  for (size_t i = 0; i < in.mails.size(); ++i) {
    LeagueMail expected = in.mails[i];
    expected.first_packet = 0;
    expected.origin = in.from;
    expected.origin_board = in.board;
    expected.destination = in.to;
    EXPECT_EQ(out.mails[i], expected) << i;
  }
  EXPECT_EQ(out.viruses, in.viruses);
  EXPECT_EQ(out.headlines, in.headlines);
  // This version's own bytes of it carry the number.
  ASSERT_TRUE(DecodeLeaguePacket(EncodeLeaguePacket(in), &out, &error)) << error;
  // The same out is used again, so this also shows that a second decode replaces the mails rather
  // than adding to them.
  EXPECT_EQ(out.mails[0].first_packet, 41u);
}

TEST(LeaguePacket, DamageMakesThePacketBad) {
  const Damage cases[] = {
      {"magic", nullptr, [](std::string& b) { b[0] = 'X'; }, "not a league packet"},
      {"version", nullptr, [](std::string& b) { b[4] = kPacketVersion + 1; }, "version"},
      {"checksum", nullptr, [](std::string& b) { b[kPacketHeaderSize + 3] ^= 1; }, "checksum"},
      {"length too big", nullptr,
       [](std::string& b) { SetU32(b, 26, static_cast<uint32_t>(b.size())); }, "length"},
      {"bytes appended", nullptr, [](std::string& b) { b += "x"; }, "length"},
      {"oversized", nullptr, [](std::string& b) { b.resize(kMaxPacketBytes + 1, 'x'); }, "2 MB"},
      {"sequence 0", [](LeaguePacket& p) { p.sequence = 0; }, nullptr, "sequence"},
      {"month 13", [](LeaguePacket& p) { p.month = 13; }, nullptr, "date"},
      {"day 0", [](LeaguePacket& p) { p.day = 0; }, nullptr, "date"},
      {"board with a bar", [](LeaguePacket& p) { p.board = "Board|12A"; }, nullptr, "board name"},
      {"board with @", [](LeaguePacket& p) { p.board = "A@B"; }, nullptr, "board name"},
      {"board too long", [](LeaguePacket& p) { p.board = std::string(31, 'b'); }, nullptr, "board name"},
      {"empty board", [](LeaguePacket& p) { p.board = ""; }, nullptr, "board name"},
      {"101 viruses",
       [](LeaguePacket& p) { p.viruses.assign(101, {"Bravo", "", 1, 1, false}); }, nullptr,
       "too many viruses"},
      {"virus name with |CL", [](LeaguePacket& p) { p.viruses[0].name = "|CLBravo"; }, nullptr,
       "virus name"},
      {"virus name with ESC", [](LeaguePacket& p) { p.viruses[0].name = "Bra\x1b[2Jvo"; }, nullptr,
       "virus name"},
      {"virus name too long", [](LeaguePacket& p) { p.viruses[0].name = std::string(51, 'v'); },
       nullptr, "virus"},
      {"virus named Zelvina", [](LeaguePacket& p) { p.viruses[0].name = "zelVINA"; }, nullptr,
       "virus name"},
      {"negative size", [](LeaguePacket& p) { p.viruses[0].max_size = -1; }, nullptr, "range"},
      {"level 13", [](LeaguePacket& p) { p.viruses[0].level = 13; }, nullptr, "range"},
      {"dead 2", nullptr,
       [](std::string& b) {
         // The first virus's dead byte: after the board name and count.
         size_t at = kPacketHeaderSize + 1 + 7 + 2 + 1 + 8 + 4 + 1;
         // The sum is the board's length byte and 7 characters, the virus count's 2 bytes, the
         // name's length byte and 8 characters, 4 bytes of size and 1 of level: 24 bytes into the
         // body.
         b[at] = 2;
         // The checksum must be made again after the change, or the packet could be refused for
         // that instead of the range.
         SetU32(b, 30, Crc32(std::string_view(b).substr(kPacketHeaderSize)));
       },
       "range"},
      {"41 headlines", [](LeaguePacket& p) { p.headlines.assign(41, "x made it to level 2 today!"); },
       nullptr, "too many headlines"},
      {"headline with |CR", [](LeaguePacket& p) { p.headlines[0] = "two|CRlines"; }, nullptr,
       "headline"},
      {"headline with a line feed", [](LeaguePacket& p) { p.headlines[0] = "two\nlines"; }, nullptr,
       "headline"},
      {"empty headline", [](LeaguePacket& p) { p.headlines[0] = ""; }, nullptr, "headline"},
      {"headline too long", [](LeaguePacket& p) { p.headlines[0] = std::string(161, 'h'); }, nullptr,
       "headline"},
      {"51 mails", [](LeaguePacket& p) { p.mails.assign(51, p.mails[0]); }, nullptr, "too many mails"},
      {"mail kind 2", [](LeaguePacket& p) { p.mails[0].kind = static_cast<LeagueMailKind>(2); },
       nullptr, "kind"},
      {"mail of no lines", [](LeaguePacket& p) { p.mails[0].lines.clear(); }, nullptr, "line count"},
      {"mail of 16 lines", [](LeaguePacket& p) { p.mails[0].lines.assign(16, "x"); }, nullptr,
       "line count"},
      {"mail line with |CL", [](LeaguePacket& p) { p.mails[0].lines[1] = "wipe |CL"; }, nullptr,
       "mail line"},
      {"mail line with a bell", [](LeaguePacket& p) { p.mails[0].lines[0] = "ding\a"; }, nullptr,
       "mail line"},
      {"empty receiver", [](LeaguePacket& p) { p.mails[0].to_name = ""; }, nullptr, "receiver"},
      {"topic with |CL", [](LeaguePacket& p) { p.mails[0].topic = "|CL"; }, nullptr, "topic"},
      {"topic too long", [](LeaguePacket& p) { p.mails[0].topic = std::string(71, 't'); }, nullptr,
       "topic"},
      {"sender with codes", [](LeaguePacket& p) { p.mails[0].from_name = "|15Bravo"; }, nullptr,
       "sender"},
      {"sender too short", [](LeaguePacket& p) { p.mails[0].from_name = "Bo"; }, nullptr, "sender"},
      {"notice with a sender", [](LeaguePacket& p) { p.mails[1].from_name = "Bravo"; }, nullptr,
       "sender"},
  };
  for (const Damage& d : cases) {
    LeaguePacket p = SamplePacket();
    if (d.change_packet) d.change_packet(p);
    std::string bytes = EncodeLeaguePacket(p);
    if (d.change_bytes) d.change_bytes(bytes);
    LeaguePacket out;
    // A marker to show that a refused packet leaves the caller's packet as it was.
    out.board = "untouched";
    std::string error;
    EXPECT_FALSE(DecodeLeaguePacket(bytes, &out, &error)) << d.what;
    EXPECT_NE(error.find(d.reason), std::string::npos) << d.what << ": " << error;
    EXPECT_EQ(out.board, "untouched") << d.what;
  }
}

TEST(LeaguePacket, FullPacketStaysWithinTheBound) {
  // The largest packet the bounds allow is well within what a reader takes.
  LeaguePacket p = SamplePacket();
  p.viruses.assign(kMaxPacketViruses, {std::string(50, 'v'), "", 1, 1, false});
  p.headlines.assign(kMaxPacketHeadlines, std::string(kMaxHeadlineLength, 'h'));
  // Built from the ordinary mail, because a notice may not carry the long sender name set below.
  LeagueMail mail = p.mails[0];
  mail.to_name = mail.from_name = std::string(kMaxMailNameLength, 'n');
  mail.topic = std::string(kMaxMailTopicLength, 't');
  mail.lines.assign(kMaxMailLines, std::string(kMaxMailLineLength, 'l'));
  p.mails.assign(kMaxPacketMails, mail);
  std::string bytes = EncodeLeaguePacket(p);
  EXPECT_LT(bytes.size(), kMaxPacketBytes);
  LeaguePacket out;
  std::string error;
  EXPECT_TRUE(DecodeLeaguePacket(bytes, &out, &error)) << error;
}

TEST(LeaguePacket, Crc32IsTheStandardOne) {
  // The well-known check value of CRC-32 for these nine digits.
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32(""), 0u);
}

TEST(LeagueText, SafeAndCleaned) {
  struct Case {
    const char* text;
    bool safe;
    const char* cleaned;
  };
  // Only the control byte itself is taken out, so the "[2J" after an ESC stays as plain text.
  // Bytes above 0x7f pass, and the codes are matched in capitals only.
  const Case cases[] = {
      {"|15Bravo |05says hi", true, "|15Bravo |05says hi"},
      {"wipe|CL", false, "wipe"},
      {"two|CRlines", false, "twolines"},
      {"|cl is not a code", true, "|cl is not a code"},
      {"|C|CLL", false, ""},  // taking out |CL leaves |CL
      {"esc\x1b[2J", false, "esc[2J"},
      {"tab\there", false, "tabhere"},
      {"del\x7f", false, "del"},
      {"cp437 \xAE\xAF", true, "cp437 \xAE\xAF"},
      {"bar at the end|", true, "bar at the end|"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LeagueTextIsSafe(c.text, 255), c.safe) << c.text;
    EXPECT_EQ(CleanLeagueText(c.text, 255), c.cleaned) << c.text;
    // Whatever goes in, cleaned text must pass the check. One sweep would not do: "|C|CLL" turns
    // into "|CL" after the first removal, so the cleaner has to go on until no code is left.
    EXPECT_TRUE(LeagueTextIsSafe(CleanLeagueText(c.text, 255), 255)) << c.text;
  }
  // The two treat length differently: the cleaner cuts six characters down to three, while the
  // check refuses four where three are allowed.
  EXPECT_EQ(CleanLeagueText("abcdef", 3), "abc");
  EXPECT_FALSE(LeagueTextIsSafe("abcd", 3));
}

}  // namespace
