// Code page 437, the PC's character set, and Unicode: the game's text is
// CP437 bytes; terminals and the data sources speak UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The Unicode code point of a CP437 byte. Bytes 01h-1Fh and 7Fh are their
// screen glyphs (the PC draws control bytes as symbols); 00h is U+0000.
char32_t Cp437ToUnicode(uint8_t byte);

// The CP437 byte of a code point, or -1 when code page 437 has no such
// character. ASCII maps to itself (control characters included), the glyphs
// of 01h-1Fh and 7Fh map back to their bytes, and a few look-alikes used by
// other fonts (Greek beta, micro sign, ohm sign) map to their PC glyph.
int UnicodeToCp437(char32_t code_point);

// The ASCII character that stands in for a CP437 byte 80h-FFh on a screen
// that can show neither UTF-8 nor the PC's glyphs: a letter without its
// accent, lines and corners as "-", "|", "=" and "+", blocks as "#", shades
// as ":" "%" "#". Other bytes are returned as they are.
char Cp437AsciiStandIn(uint8_t byte);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t code_point);

// CP437 text as UTF-8, each byte as its glyph's code point (NUL stays NUL).
std::string Cp437ToUtf8(std::string_view text);

// UTF-8 text as CP437; characters CP437 lacks and malformed sequences
// become the replacement byte (pass -1 to drop them instead).
std::string Utf8ToCp437(std::string_view text, int replacement = '?');

// Decodes one UTF-8 character at text[pos]: returns its code point and sets
// length to the bytes it took. A malformed or cut-off sequence returns
// U+FFFD with length 1 (or the bytes present, when cut off at the end).
char32_t DecodeUtf8(std::string_view text, size_t pos, size_t& length);
