/*
 * Translates between CP437 bytes, Unicode code points and UTF-8 through fixed tables. On the way
 * out a byte indexes a glyph table and AppendUtf8 encodes the result; on the way in DecodeUtf8
 * takes one character at a time and UnicodeToCp437 searches for its byte. The search table is
 * derived from the glyph tables, so changing a glyph there changes both directions. It is built on
 * first use and not modified afterwards, and it is the only state the functions share.
 */
#include "door/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/utf8.h"

namespace {

// Glyphs of the control bytes 00h-1Fh.
constexpr char32_t kLow[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// 80h-FFh: accented letters, box drawing, blocks, Greek and maths.
constexpr char32_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr char32_t kDelGlyph = 0x2302;  // 7Fh, the "house"

// 80h-FFh as ASCII, in the order of kHigh.
constexpr char kAsciiHigh[] =
    "CueaaaaceeeiiiAA"   // 80h
    "EaAooouuyOUcLYPf"   // 90h
    "aiounNao?--24!<>"   // A0h
    ":%#|++++++|+++++"   // B0h
    "++++-++++++++=++"   // C0h
    "+++++++++++#_##^"   // D0h
    "aBGpSsutFTOd8fen"   // E0h
    "=+><()/~o..vn2# ";  // F0h
static_assert(sizeof kAsciiHigh == 129, "one stand-in for each byte 80h-FFh");

struct ReverseEntry {
  char32_t code_point;
  uint8_t byte;
};

// Sorted reverse table of every non-ASCII code point, built once.
struct ReverseTable {
  // Room for 01h-1Fh, 7Fh, 80h-FFh and the four look-alikes. The add helper checks no bound, so
  // another look-alike needs a larger count here.
  std::array<ReverseEntry, 31 + 1 + 128 + 4> entries{};
  size_t size = 0;
  ReverseTable() {
    auto add = [&](char32_t cp, uint8_t b) { entries[size++] = {cp, b}; };
    // Starts at 1 because NUL is U+0000, which UnicodeToCp437 answers before it consults this
    // table.
    for (int b = 1; b < 32; ++b) add(kLow[b], static_cast<uint8_t>(b));
    add(kDelGlyph, 0x7F);
    for (int b = 0; b < 128; ++b) add(kHigh[b], static_cast<uint8_t>(0x80 + b));
    // Look-alikes that other fonts and keyboards produce.
    add(0x03B2, 0xE1);  // Greek small beta for sharp s
    add(0x03BC, 0xE6);  // Greek small mu for micro sign
    add(0x2126, 0xEA);  // ohm sign for capital omega
    add(0x2205, 0xED);  // empty set for small phi
    // The binary search needs this order. Code points must be unique: std::sort does not keep
    // equal entries in order, so with a duplicate the byte found would be unspecified.
    std::sort(entries.begin(), entries.begin() + size,
              [](const ReverseEntry& a, const ReverseEntry& b) {
                return a.code_point < b.code_point;
              });
  }
};

const ReverseTable& Reverse() {
  static const ReverseTable table;
  return table;
}

}  // namespace

char Cp437AsciiStandIn(uint8_t byte) {
  return byte >= 0x80 ? kAsciiHigh[byte - 0x80] : static_cast<char>(byte);
}

char32_t Cp437ToUnicode(uint8_t byte) {
  if (byte < 0x20) return kLow[byte];
  if (byte == 0x7F) return kDelGlyph;
  if (byte >= 0x80) return kHigh[byte - 0x80];
  return byte;
}

int UnicodeToCp437(char32_t code_point) {
  // Control characters and U+007F return here, so both U+0007 and the bullet U+2022 give byte 07h,
  // the latter through the table.
  if (code_point < 0x80) return static_cast<int>(code_point);
  const ReverseTable& table = Reverse();
  const ReverseEntry* begin = table.entries.data();
  const ReverseEntry* end = begin + table.size;
  const ReverseEntry* it = std::lower_bound(
      begin, end, code_point,
      [](const ReverseEntry& e, char32_t cp) { return e.code_point < cp; });
  // The search stops at the first entry not below the code point, which need not be a match:
  // U+0100 stops at U+0192 and must give -1.
  if (it == end || it->code_point != code_point) return -1;
  return it->byte;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // The lead byte carries the top bits, each later byte six more: U+00E9 becomes C3h A9h.
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // Box drawing and blocks come this way: U+2588 becomes E2h 96h 88h.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(c)));
  return out;
}

char32_t DecodeUtf8(std::string_view text, size_t pos, size_t& length) {
  char32_t cp = 0;
  // A length of 0 means no valid character was read. From here on length is at least 1, so a loop
  // that adds it to pos always advances. The caller must pass pos below text.size(), as text[pos]
  // is read below.
  length = ReadUtf8Character(text, pos, cp);
  if (length > 0) return cp;
  // A lead byte whose continuation bytes run to the end of the text is a
  // character cut off (more may follow on the line): it takes them all.
  uint8_t lead = static_cast<uint8_t>(text[pos]);
  // Bytes that can start no UTF-8 character, such as a stray continuation byte or C0h, get 0 and
  // so take one byte.
  size_t needed = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  length = 1;
  if (needed > text.size() - pos) {
    size_t i = pos + 1;
    while (i < text.size() && (static_cast<uint8_t>(text[i]) & 0xC0) == 0x80) ++i;
    // E2h 96h at the end of the text takes both bytes. In E2h 41h the scan stops at the "A", so
    // only E2h is taken and the "A" is decoded next.
    if (i == text.size()) length = text.size() - pos;
  }
  return 0xFFFD;
}

std::string Utf8ToCp437(std::string_view text, int replacement) {
  std::string out;
  // Enough for the whole result, since each character takes at least one byte and gives at most
  // one.
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    size_t length = 1;
    char32_t cp = DecodeUtf8(text, pos, length);
    pos += length;
    // A real U+FFFD in the text is treated like a malformed sequence. With the default
    // replacement, e acute followed by the euro sign gives 82h and "?".
    int byte = cp == 0xFFFD ? -1 : UnicodeToCp437(cp);
    if (byte < 0) byte = replacement;
    if (byte >= 0) out.push_back(static_cast<char>(byte));
  }
  return out;
}
