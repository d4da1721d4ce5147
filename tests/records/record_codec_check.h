// Checks shared by the tests of the record codecs: every field at its
// offset, and any bytes read and written again unchanged.
#pragma once

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace codec_test {

template <typename Record>
struct Field {
  const char* name;
  size_t offset;
  std::string bytes;  // what the field writes at its offset
  void (*set)(Record&);
};

// Each field set alone on a zero record gives a record of zero bytes but
// for the field's bytes at its offset, and reads back from there.
template <typename Record>
void ExpectFieldsAtTheirOffsets(const std::vector<Field<Record>>& fields, size_t record_size,
                                Record (*decode)(std::string_view),
                                std::string (*encode)(const Record&)) {
  for (const Field<Record>& f : fields) {
    Record record{};
    f.set(record);
    std::string expected(record_size, '\0');
    expected.replace(f.offset, f.bytes.size(), f.bytes);
    EXPECT_EQ(encode(record), expected) << f.name;
    EXPECT_EQ(encode(decode(expected)), expected) << f.name;
  }
}

inline std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
  return bytes;
}

// Random records, all zero and all 0xFF bytes: reserved bytes and text
// past a string's length included, all of it is written back as it was.
template <typename Record>
void ExpectAnyBytesRoundTrip(size_t record_size, Record (*decode)(std::string_view),
                             std::string (*encode)(const Record&)) {
  std::vector<std::string> samples = {std::string(record_size, '\0'),
                                      std::string(record_size, '\xFF')};
  for (unsigned seed = 1; seed <= 4; ++seed) samples.push_back(RandomBytes(record_size, seed));
  for (size_t i = 0; i < samples.size(); ++i)
    EXPECT_EQ(encode(decode(samples[i])), samples[i]) << "sample " << i;
}

}  // namespace codec_test
