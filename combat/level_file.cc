#include "combat/level_file.h"

#include <string>
#include <string_view>

#include "platform/files.h"

// Whole records in a file of fixed-size records, or -1 when it is missing.
static int64_t RecordCount(const std::string& name, int64_t record_size) {
  int64_t bytes = FileSize(name);
  if (bytes < 0) return -1;
  return bytes / record_size;
}

// Record index of a file of record_size-byte records, decoded; false when
// the file is missing or the record is not all there.
template <typename Record>
static bool ReadRecord(const std::string& name, int64_t index, size_t record_size,
                       Record (*decode)(std::string_view), Record& out) {
  if (index < 0) return false;
  const int64_t size = static_cast<int64_t>(record_size);
  std::string bytes(record_size, '\0');
  if (ReadAt(name, index * size, bytes.data(), size) != size) return false;
  out = decode(bytes);
  return true;
}

int32_t CountTargets(int level) {
  int64_t records = RecordCount(LevelFileName(level), kTargetRecordSize);
  if (records < 0) return -1;
  if (records <= 1) return 0;
  // The record number is a signed 32-bit value.
  if (records - 1 > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(records - 1);
}

bool ReadTarget(int level, int32_t index, Target& out) {
  return ReadRecord(LevelFileName(level), index, kTargetRecordSize, DecodeTarget, out);
}

int CountRiddles() {
  int64_t records = RecordCount(kRiddlesFile, kRiddleRecordSize);
  if (records <= 1) return 0;
  if (records > 255) records = 255;
  return static_cast<int>(records - 1);
}

bool ReadRiddle(int index, Riddle& out) {
  return ReadRecord(kRiddlesFile, index, kRiddleRecordSize, DecodeRiddle, out);
}
