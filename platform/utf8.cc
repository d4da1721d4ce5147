/*
 * Decodes UTF-8 strictly, one character at a time; the validator advances by each decoded length,
 * counting lines and columns, until a length of 0 marks the first fault.
 */
#include "platform/utf8.h"

#include <cstdint>
#include <cstdio>

size_t ReadUtf8Character(std::string_view text, size_t pos, char32_t& code_point) {
  uint8_t lead = static_cast<uint8_t>(text[pos]);
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  }
  size_t extra;
  char32_t cp;
  char32_t minimum;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, cp = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, cp = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, cp = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  // The lead byte counts too: E2 82 at the end leaves 2 bytes, and 2 <= 2 refuses it before the
  // loop reads past the text.
  if (text.size() - pos <= extra) return 0;
  for (size_t i = 1; i <= extra; ++i) {
    uint8_t next = static_cast<uint8_t>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (next & 0x3F);
  }
  // E0 80 AF passes the loop but gives 2Fh, below its minimum of 800h: an overlong form.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  code_point = cp;
  return extra + 1;
}

bool IsValidUtf8(std::string_view text, Utf8Fault* fault) {
  int64_t line = 1, column = 1;
  for (size_t pos = 0; pos < text.size();) {
    char32_t cp;
    size_t length = ReadUtf8Character(text, pos, cp);
    if (length == 0) {
      // Names the sequence's first byte, even when a later one broke it.
      if (fault) *fault = {line, column, pos, static_cast<unsigned char>(text[pos])};
      return false;
    }
    if (cp == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
    pos += length;
  }
  return true;
}

std::string Utf8FaultText(const Utf8Fault& fault) {
  char byte[8];
  std::snprintf(byte, sizeof byte, "%02Xh", fault.byte);
  return std::string("not valid UTF-8 (byte ") + byte + "; columns count characters)";
}
