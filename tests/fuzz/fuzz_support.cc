#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "tests/temp_game_dir.h"

void FuzzCheck(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// Made and entered at the first call, removed when the target exits.
const std::string& FuzzGameDir() {
  static const TempGameDir dir(TempGameDir::kEnter, "fuzz");
  return dir.path();
}

void FuzzWriteFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  FuzzCheck(static_cast<bool>(out), "writing the input file");
}

namespace {

char idle_key = '\r';
// Runs when the screen waits with no key left: one more key, so no prompt
// waits for ever. A reader that loops on prompts would run without end;
// libFuzzer's -timeout reports that as a hang.
void AnswerKey(MemoryPort& port) { port.input.push_back(idle_key); }

}  // namespace

MemoryPort& FuzzCallerPort(char key) {
  static MemoryPort* port = nullptr;
  if (port) UninstallPortForTest();
  delete port;
  port = new MemoryPort;
  idle_key = key;
  port->on_idle = AnswerKey;
  InstallPortForTest(port);
  return *port;
}

void FuzzForgetLog() { unlink("zelvina.log"); }

bool FuzzLinesAtMost(const std::vector<std::string>& lines, size_t limit) {
  for (const std::string& line : lines)
    if (line.size() > limit) return false;
  return true;
}

DataFile FuzzDataKind(uint8_t byte) {
  static const DataFile kKinds[] = {
      {DataKind::kLevel, 1},        {DataKind::kRiddles, 0},      {DataKind::kLaugh, 0},
      {DataKind::kInstructions, 0}, {DataKind::kTextSections, 1},
  };
  return kKinds[byte % std::size(kKinds)];
}
