// The drop-file readers: the first byte picks DOOR.SYS, CHAIN.TXT,
// DORINFO1.DEF or DOOR32.SYS, the rest is the file. Whatever the file holds,
// the names read are cleaned (no control bytes, 30 characters at most) and
// the reader reports success, since a readable file always reads.
#include <string>

#include "door/drop_files.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool CleanField(const std::string& text) {
  if (text.size() > 30) return false;
  for (char c : text) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FuzzGameDir();
  static const char* const kNames[] = {"DOOR.SYS", "CHAIN.TXT", "DORINFO1.DEF",
                                       "DOOR32.SYS"};
  const std::string name = kNames[data[0] % 4];
  FuzzWriteFile(name, FuzzBytes(data + 1, size - 1));
  CallerInfo info;
  uint8_t result = ReadDropFile(name, info);
  FuzzCheck(result == 0, "a readable drop file reads");
  FuzzCheck(CleanField(info.user_name), "user_name is cleaned");
  FuzzCheck(CleanField(info.user_alias), "user_alias is cleaned");
  FuzzCheck(info.node >= 0, "the node number is never negative");
  std::vector<std::string> lines;
  FuzzCheck(ReadDropLines(name, 64, lines) == 0, "the lines read");
  FuzzCheck(lines.size() <= 64, "no more lines than asked for");
  for (const std::string& line : lines) FuzzCheck(line.size() <= 255, "lines cut to 255");
  return 0;
}
