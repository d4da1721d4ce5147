// What a full coloured screen costs on the caller's line: the door layer
// collects output in the port and writes it at the next wait, so a screen
// reaches the caller in a handful of write calls, not one per byte. The
// counters report writes and bytes per screen.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "door/door.h"
#include "door/door_internal.h"
#include "door/test_port.h"
#include "platform/serial_port.h"

namespace {

void DrawScreen() {
  ClearScreen();
  for (int row = 0; row < 23; ++row) {
    WritePipedLine("|08\xB3 |10Slime|02 " + std::to_string(row) +
                   " |14\xDB\xDB\xDB\xB2\xB1\xB0 |07a line of text long enough"
                   " to fill most of the row |15!|08 \xB3");
  }
  WritePiped("|12Choice: |15");
}

void BM_FullScreenOverAPipe(benchmark::State& state) {
  int fds[2];
  if (pipe(fds) != 0) return;
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  fcntl(fds[0], F_SETPIPE_SZ, 1 << 20);
  MemoryPort unused;
  InstallPortForTest(&unused);
  StreamPort port(fds[0], fds[1], false);
  port.Open();
  door_internal::ThisVisit().line.port = &port;
  int64_t bytes = 0;
  int64_t screens = 0;
  char sink[65536];
  for (auto _ : state) {
    int64_t before = port.write_calls();
    DrawScreen();
    FlushOutput();  // the wait for the next key
    state.counters["writes_per_screen"] =
        static_cast<double>(port.write_calls() - before);
    ssize_t n;
    while ((n = read(fds[0], sink, sizeof sink)) > 0) bytes += n;
    ++screens;
  }
  state.counters["bytes_per_screen"] =
      static_cast<double>(bytes) / static_cast<double>(screens ? screens : 1);
  door_internal::ThisVisit().line.port = nullptr;
  UninstallPortForTest();
  close(fds[0]);
  close(fds[1]);
}
BENCHMARK(BM_FullScreenOverAPipe);

void BM_PipeCodesToMemory(benchmark::State& state) {
  MemoryPort port;
  InstallPortForTest(&port);
  for (auto _ : state) {
    DrawScreen();
    FlushOutput();
    benchmark::DoNotOptimize(port.output.data());
    port.output.clear();
  }
  UninstallPortForTest();
}
BENCHMARK(BM_PipeCodesToMemory);

}  // namespace
