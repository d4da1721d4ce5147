// What watching a node costs the caller: a full screen drawn and flushed
// with 0, 1 and 4 monitors attached to the node's socket (each gets the
// whole screen model, 4 KB, when it changed), and with one monitor that
// never reads, whose socket is full all the time.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "door/door.h"
#include "door/node_protocol.h"
#include "door/node_socket.h"
#include "door/test_port.h"
#include "platform/local_socket.h"
#include "tests/temp_game_dir.h"

namespace {

void DrawScreen(int n) {
  ClearScreen();
  for (int row = 0; row < 23; ++row) {
    WritePipedLine("|08\xB3 |10Slime|02 " + std::to_string(n + row) +
                   " |14\xDB\xDB\xDB\xB2\xB1\xB0 |07a line of text long enough"
                   " to fill most of the row |15!|08 \xB3");
  }
  WritePiped("|12Choice: |15");
}

void Drain(int fd) {
  char sink[65536];
  struct pollfd p = {fd, POLLIN, 0};
  while (poll(&p, 1, 0) > 0 && read(fd, sink, sizeof sink) > 0) {
  }
}

// watchers: monitors that read everything; stalled: 1 adds one that never
// reads.
void WatchedScreens(benchmark::State& state, int watchers, bool stalled) {
  TempGameDir dir(TempGameDir::kEnter, "bench-node");
  MemoryPort port;
  InstallPortForTest(&port);
  NodeOpen(1);
  std::vector<int> readers;
  std::string hello = EncodeNodeMessage(NodeMessage::kWatch);
  for (int i = 0; i < watchers + (stalled ? 1 : 0); ++i) {
    int fd = ConnectLocalSocket(NodeSocketPath(1));
    if (fd < 0 || write(fd, hello.data(), hello.size()) < 0) return;
    readers.push_back(fd);
  }
  for (int i = 0; i < 3; ++i) NodeService(0);
  int n = 0;
  for (auto _ : state) {
    DrawScreen(++n);
    FlushOutput();  // the wait for the next key: the monitors get the screen
    state.PauseTiming();
    port.output.clear();
    for (int i = 0; i < watchers; ++i) Drain(readers[i]);
    NodeService(0);
    state.ResumeTiming();
  }
  for (int fd : readers) close(fd);
  NodeClose();
  UninstallPortForTest();
}

void BM_ScreenWithMonitors(benchmark::State& state) {
  WatchedScreens(state, static_cast<int>(state.range(0)), false);
}
BENCHMARK(BM_ScreenWithMonitors)->Arg(0)->Arg(1)->Arg(4);

void BM_ScreenWithAStalledMonitor(benchmark::State& state) {
  WatchedScreens(state, 0, true);
}
BENCHMARK(BM_ScreenWithAStalledMonitor);

}  // namespace
