// riddles.dat: every record's codec round trip holds, and the reader the
// riddle uses (through the file) counts at most 254 riddles, whole records
// only, and reads exactly those.
#include <algorithm>

#include "combat/level_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes = FuzzBytes(data, size);
  FuzzCheckRecordCodec(bytes, kRiddleRecordSize, DecodeRiddle, EncodeRiddle);
  FuzzGameDir();
  FuzzWriteFile(kRiddlesFile, bytes);
  const int64_t whole = static_cast<int64_t>(bytes.size() / kRiddleRecordSize);
  int count = CountRiddles();
  FuzzCheck(count == std::clamp<int64_t>(whole - 1, 0, 254), "riddles counted");
  Riddle riddle;
  for (int index = 1; index <= count; ++index) {
    FuzzCheck(ReadRiddle(index, riddle), "a counted riddle reads");
    FuzzCheck(EncodeRiddle(riddle) ==
                  bytes.substr(index * kRiddleRecordSize, kRiddleRecordSize),
              "a riddle reads as stored");
  }
  FuzzCheck(!ReadRiddle(static_cast<int>(whole), riddle), "no riddle past the whole records");
  return 0;
}
