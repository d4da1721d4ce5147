#include "combat/level_file.h"

#include "platform/files.h"

// Whole records in a file of fixed-size records, or -1 when it is missing.
static int64_t RecordCount(const std::string& name, int64_t record_size) {
  int64_t bytes = FileSize(name);
  if (bytes < 0) return -1;
  return bytes / record_size;
}

template <typename Record>
static bool ReadRecord(const std::string& name, int64_t index, Record& out) {
  if (index < 0) return false;
  Record record;
  int64_t got = ReadAt(name, index * static_cast<int64_t>(sizeof(Record)), &record,
                       sizeof(Record));
  if (got != static_cast<int64_t>(sizeof(Record))) return false;
  out = record;
  return true;
}

int32_t CountTargets(int level) {
  int64_t records = RecordCount(LevelFileName(level), sizeof(Target));
  if (records < 0) return -1;
  if (records <= 1) return 0;
  // The record number is a signed 32-bit value.
  if (records - 1 > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(records - 1);
}

bool ReadTarget(int level, int32_t index, Target& out) {
  return ReadRecord(LevelFileName(level), index, out);
}

int CountRiddles() {
  int64_t records = RecordCount(kRiddlesFile, sizeof(Riddle));
  if (records <= 1) return 0;
  if (records > 255) records = 255;
  return static_cast<int>(records - 1);
}

bool ReadRiddle(int index, Riddle& out) { return ReadRecord(kRiddlesFile, index, out); }
