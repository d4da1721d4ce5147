// Little-endian fields one after another, for the league's files of
// varying length (the packet, league.dat, leagueq.dat). The writer appends;
// the reader walks forward and fails once anything is cut short or out of
// its bounds, after which every read gives zero or empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/le_fields.h"

struct ByteWriter {
  std::string bytes;
  void U8(uint8_t v) { bytes.push_back(static_cast<char>(v)); }
  void U16(uint16_t v) { U8(static_cast<uint8_t>(v)); U8(static_cast<uint8_t>(v >> 8)); }
  void U32(uint32_t v) { U16(static_cast<uint16_t>(v)); U16(static_cast<uint16_t>(v >> 16)); }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  // A length byte and the text; callers keep text within 255 bytes.
  void Text(std::string_view text) {
    size_t n = text.size() < 255 ? text.size() : 255;
    U8(static_cast<uint8_t>(n));
    bytes.append(text.data(), n);
  }
};

struct ByteReader {
  std::string_view bytes;
  size_t at = 0;
  bool ok = true;

  explicit ByteReader(std::string_view b, size_t start = 0) : bytes(b), at(start) {}
  bool Has(size_t n) {
    if (ok && n <= bytes.size() - at) return true;
    ok = false;
    return false;
  }
  uint8_t U8() { return Has(1) ? GetU8(bytes, at++) : 0; }
  uint16_t U16() {
    if (!Has(2)) return 0;
    at += 2;
    return GetU16(bytes, at - 2);
  }
  uint32_t U32() {
    if (!Has(4)) return 0;
    at += 4;
    return GetU32(bytes, at - 4);
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  // A length byte and the text; a length over max fails the read.
  std::string Text(size_t max) {
    size_t n = U8();
    if (n > max) ok = false;
    if (!Has(n)) return "";
    at += n;
    return std::string(bytes.substr(at - n, n));
  }
  // A count of what follows, failing over max.
  size_t Count(size_t max) {
    size_t n = U16();
    if (n > max) ok = false;
    return ok ? n : 0;
  }
  bool AtEnd() const { return at == bytes.size(); }
};
