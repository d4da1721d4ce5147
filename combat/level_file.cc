#include "combat/level_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

#include "platform/files.h"

// Whole records in a file of fixed-size records, or -1 when it cannot be
// used (errno tells why). A FIFO, device or socket in its place is refused
// as every game file's reader refuses it, not counted as an empty file.
static int64_t RecordCount(const std::string& name, int64_t record_size) {
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) return -1;
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
    return -1;
  }
  return st.st_size / record_size;
}

// Record index of a file of record_size-byte records, decoded; false when
// the file cannot be read or the record is not all there (errno EIO).
template <typename Record>
static bool ReadRecord(const std::string& name, int64_t index, size_t record_size,
                       Record (*decode)(std::string_view), Record& out) {
  if (index < 0) {
    errno = EIO;
    return false;
  }
  const int64_t size = static_cast<int64_t>(record_size);
  std::string bytes(record_size, '\0');
  int64_t n = ReadAt(name, index * size, bytes.data(), size);
  if (n < 0) return false;
  if (n != size) {
    errno = EIO;
    return false;
  }
  out = decode(bytes);
  return true;
}

int32_t CountTargets(int level) {
  int64_t records = RecordCount(LevelFileName(level), kTargetRecordSize);
  if (records < 0) return -1;
  if (records <= 1) return 0;
  return static_cast<int32_t>(std::min<int64_t>(records - 1, kMostTargets));
}

bool ReadTarget(int level, int32_t index, Target& out) {
  return ReadRecord(LevelFileName(level), index, kTargetRecordSize, DecodeTarget, out);
}

int CountRiddles() {
  int64_t records = RecordCount(kRiddlesFile, kRiddleRecordSize);
  if (records < 0) return 0;
  errno = 0;
  if (records <= 1) return 0;
  if (records > kMostRiddles + 1) records = kMostRiddles + 1;
  return static_cast<int>(records - 1);
}

bool ReadRiddle(int index, Riddle& out) {
  return ReadRecord(kRiddlesFile, index, kRiddleRecordSize, DecodeRiddle, out);
}
