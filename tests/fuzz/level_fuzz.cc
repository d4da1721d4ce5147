// level<n>.dat, the target tables: every record's codec round trip holds,
// and the reader the battles use (through the file, as a game reads it)
// counts only whole records and reads exactly those.
#include "combat/level_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes = FuzzBytes(data, size);
  FuzzCheckRecordCodec(bytes, kTargetRecordSize, DecodeTarget, EncodeTarget);
  FuzzGameDir();
  FuzzWriteFile(LevelFileName(1), bytes);
  const int64_t whole = static_cast<int64_t>(bytes.size() / kTargetRecordSize);
  int32_t count = CountTargets(1);
  FuzzCheck(count == (whole <= 1 ? 0 : whole - 1), "the targets are the whole records past 0");
  Target target;
  for (int32_t index = 0; index <= count + 1; ++index) {
    bool read = ReadTarget(1, index, target);
    FuzzCheck(read == (index < whole), "exactly the whole records read");
    if (read) {
      FuzzCheck(EncodeTarget(target) ==
                    bytes.substr(index * kTargetRecordSize, kTargetRecordSize),
                "a record reads as stored");
    }
  }
  FuzzCheck(!ReadTarget(1, -1, target), "a negative index reads nothing");
  return 0;
}
