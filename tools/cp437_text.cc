/*
 * Converts text between UTF-8 and code page 437 one character at a time, leaving the character
 * tables to the door layer.
 */
#include "tools/cp437_text.h"

#include "door/cp437.h"

bool SourceToCp437(std::string_view utf8, std::string& out, int64_t& bad_column) {
  out.clear();
  bad_column = 0;
  int64_t column = 0;
  for (size_t pos = 0; pos < utf8.size();) {
    ++column;
    size_t length = 0;
    char32_t c = DecodeUtf8(utf8, pos, length);
    // U+FFFD marks a malformed sequence; code page 437 lacks it anyway.
    int byte = c == 0xFFFD ? -1 : UnicodeToCp437(c);
    if (byte < 0) {
      bad_column = column;
      return false;
    }
    out += static_cast<char>(byte);
    pos += length;
  }
  return true;
}

std::string Cp437ToSource(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char ch : cp437) {
    unsigned char b = static_cast<unsigned char>(ch);
    if (b == '\t' || b == '\n' || b == '\r' || (b >= 0x20 && b < 0x7F)) {
      out += ch;
    } else {
      AppendUtf8(out, Cp437ToUnicode(b));
    }
  }
  return out;
}
