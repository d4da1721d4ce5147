// A length-prefixed string field of a record: one length byte, then N
// bytes of text (records/le_fields.h reads and writes it). Only the first
// length bytes count. A length byte past the field (a damaged file) reads
// as the whole field.
#pragma once

#include <cstdint>
#include <algorithm>
#include <string>
#include <string_view>

template <int N>
struct PString {
  uint8_t length;
  char text[N];

  std::string Get() const {
    int n = length > N ? N : length;
    return std::string(text, static_cast<size_t>(n));
  }
  // Stores s cut to N characters; the bytes after it are left as they are.
  void Set(std::string_view s) {
    size_t n = s.size() > static_cast<size_t>(N) ? N : s.size();
    std::copy_n(s.data(), n, text);
    length = static_cast<uint8_t>(n);
  }
};
