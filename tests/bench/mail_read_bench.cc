// Reading waiting mail: n messages for the reader, each shown and claimed
// (N at every end-of-message prompt). The cost grows with n once over the
// file (one walk, plus each message read again as it is claimed); the
// reference is one sequential read of the same mail.dat, measured in the
// same run. The bytes_read counter is what went through the file module.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "community/mail.h"
#include "door/door.h"
#include "door/test_port.h"
#include "platform/files.h"
#include "records/player.h"
#include "tests/temp_game_dir.h"

namespace {

// n unread messages for Reader, each between two for somebody else, so the
// walk also passes over mail that is not the reader's.
std::string WaitingMail(int n) {
  std::string bytes;
  for (int i = 0; i < n; ++i) {
    for (const char* to : {"SOMEBODY", "READER", "ELSE"}) {
      MailRecord record = BlankMail();
      record.recipient.Set(to);
      record.sender.Set("Zelvina");
      record.topic.Set("Message " + std::to_string(i));
      record.text_lines[0].Set("A line of text for the benchmark.");
      bytes += EncodeMail(record);
    }
  }
  return bytes;
}

void BM_ReadWaitingMail(benchmark::State& state) {
  TempGameDir dir(TempGameDir::kEnter, "bench");
  MemoryPort port;
  InstallPortForTest(&port);
  player = BlankPlayer();
  player.virus_name.Set("|10Reader");
  const int n = static_cast<int>(state.range(0));
  const std::string mail = WaitingMail(n);
  uint64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ReplaceFile(kMailFile, mail);
    port.output.clear();
    port.input.assign(static_cast<size_t>(n), 'N');
    port.input_pos = 0;
    uint64_t before = file_bytes_read;
    state.ResumeTiming();
    ReadMail();
    state.PauseTiming();
    bytes += file_bytes_read - before;
    port.Flush();
    state.ResumeTiming();
  }
  UninstallPortForTest();
  state.counters["bytes_read"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
  state.counters["file_bytes"] = static_cast<double>(mail.size());
  state.SetComplexityN(n);
}
BENCHMARK(BM_ReadWaitingMail)
    ->Arg(10)->Arg(100)->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The reference: the same mail.dat read once from start to end.
void BM_ReadMailFileOnce(benchmark::State& state) {
  TempGameDir dir(TempGameDir::kEnter, "bench");
  const int n = static_cast<int>(state.range(0));
  ReplaceFile(kMailFile, WaitingMail(n));
  for (auto _ : state) {
    std::string bytes;
    ReadWholeFile(kMailFile, bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_ReadMailFileOnce)
    ->Arg(10)->Arg(100)->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

// The main menu's mail check when nothing waits for the caller: ReadMail
// on a mail.dat of n MB that holds no message of the reader's (sparse: a
// run of empty unread records, as a damaged or runaway file holds), as it
// runs before every main menu. Goal: a 256 MB file costs the caller no
// noticeable wait (well under 100 ms).
void BM_MainMenuMailCheckOnALargeFile(benchmark::State& state) {
  TempGameDir dir(TempGameDir::kEnter, "bench");
  MemoryPort port;
  InstallPortForTest(&port);
  player = BlankPlayer();
  player.virus_name.Set("|10Reader");
  const int64_t size = state.range(0) * 1024 * 1024;
  ReplaceFile(kMailFile, "");
  if (truncate(kMailFile, size) != 0) state.SkipWithError("cannot size mail.dat");
  for (auto _ : state) {
    ReadMail();
    port.Flush();
  }
  UninstallPortForTest();
  state.counters["file_mb"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_MainMenuMailCheckOnALargeFile)
    ->Arg(16)->Arg(256)
    ->Unit(benchmark::kMillisecond);
