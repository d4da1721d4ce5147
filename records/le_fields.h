// Field codecs for the fixed-size records of the game files: every field is
// read and written at its own offset, integers little-endian, so the
// in-memory records need no particular layout and the files read the same
// on any machine.
//
// Reads never go past the bytes given: a field beyond the end of a short
// buffer reads as zero bytes. Writes expect a buffer of the whole record
// (Encode functions make one of the record's size first).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/pstring.h"

inline uint8_t GetU8(std::string_view bytes, size_t at) {
  return at < bytes.size() ? static_cast<uint8_t>(bytes[at]) : 0;
}

inline uint16_t GetU16(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(GetU8(bytes, at) | GetU8(bytes, at + 1) << 8);
}

inline uint32_t GetU32(std::string_view bytes, size_t at) {
  return static_cast<uint32_t>(GetU16(bytes, at)) |
         static_cast<uint32_t>(GetU16(bytes, at + 2)) << 16;
}

inline int32_t GetI32(std::string_view bytes, size_t at) {
  return static_cast<int32_t>(GetU32(bytes, at));  // two's complement
}

inline void PutU8(std::string& bytes, size_t at, uint8_t value) {
  bytes[at] = static_cast<char>(value);
}

inline void PutU16(std::string& bytes, size_t at, uint16_t value) {
  PutU8(bytes, at, static_cast<uint8_t>(value));
  PutU8(bytes, at + 1, static_cast<uint8_t>(value >> 8));
}

inline void PutU32(std::string& bytes, size_t at, uint32_t value) {
  PutU16(bytes, at, static_cast<uint16_t>(value));
  PutU16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

inline void PutI32(std::string& bytes, size_t at, int32_t value) {
  PutU32(bytes, at, static_cast<uint32_t>(value));
}

// A run of single bytes kept as they are: reserved areas, text.
template <typename Byte, size_t N>
void GetBytes(std::string_view bytes, size_t at, Byte (&out)[N]) {
  static_assert(sizeof(Byte) == 1);
  if (at <= bytes.size() && N <= bytes.size() - at) {
    std::copy_n(bytes.data() + at, N, out);
    return;
  }
  for (size_t i = 0; i < N; ++i) out[i] = static_cast<Byte>(GetU8(bytes, at + i));
}

template <typename Byte, size_t N>
void PutBytes(std::string& bytes, size_t at, const Byte (&in)[N]) {
  static_assert(sizeof(Byte) == 1);
  std::copy_n(in, N, bytes.data() + at);
}

// The width of a string field of at most N characters: the length byte
// and all N text bytes, whatever the length says.
template <int N>
constexpr size_t kPStringWidth = static_cast<size_t>(N) + 1;

// A string field as stored, the length byte as it is: PString::Get never
// reads past the field whatever a damaged length byte says, and the field
// is written back byte for byte.
template <int N>
PString<N> GetPString(std::string_view bytes, size_t at) {
  PString<N> field;
  field.length = GetU8(bytes, at);
  GetBytes(bytes, at + 1, field.text);
  return field;
}

template <int N>
void PutPString(std::string& bytes, size_t at, const PString<N>& field) {
  PutU8(bytes, at, field.length);
  PutBytes(bytes, at + 1, field.text);
}

// A run of string fields of the same width, one after another with no gaps
// (the lines of a text).
template <int N, size_t Count>
void GetPStrings(std::string_view bytes, size_t at, PString<N> (&out)[Count]) {
  for (size_t i = 0; i < Count; ++i) out[i] = GetPString<N>(bytes, at + i * kPStringWidth<N>);
}

template <int N, size_t Count>
void PutPStrings(std::string& bytes, size_t at, const PString<N> (&in)[Count]) {
  for (size_t i = 0; i < Count; ++i) PutPString(bytes, at + i * kPStringWidth<N>, in[i]);
}

// The whole records of a file of fixed-size records, decoded in order; a
// partial record at the end is left out.
template <typename Record>
std::vector<Record> DecodeRecords(std::string_view bytes, size_t record_size,
                                  Record (*decode)(std::string_view)) {
  std::vector<Record> records;
  records.reserve(bytes.size() / record_size);
  for (size_t at = 0; bytes.size() - at >= record_size; at += record_size)
    records.push_back(decode(bytes.substr(at, record_size)));
  return records;
}

// The bytes of a file of these records, in order.
template <typename Record>
std::string EncodeRecords(const std::vector<Record>& records,
                          std::string (*encode)(const Record&)) {
  std::string bytes;
  for (const Record& record : records) bytes += encode(record);
  return bytes;
}
