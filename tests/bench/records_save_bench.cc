// The save and the quit of the player in play with 100 players stored in
// the worst order (smallest first), each beside its bare reference:
//   - BM_SaveWorstOrder: the one store (read, merge, sort, replace with the
//     directory synced) and, after its lock, the top list bulletins the
//     new order calls for;
//   - BM_QuitWorstOrder: the quit's top list, the same one store and the
//     three pages drawn to the caller from the records it stored;
//   - BM_StoreBareFiles: what both cannot do without: scores.dat read and
//     replaced once (synced) and the three top bulletins' bytes written.
// Goal: the save and the quit within about twice the bare files.
#include <benchmark/benchmark.h>

#include <string>

#include "door/door.h"
#include "door/test_port.h"
#include "platform/files.h"
#include "records/bulletins.h"
#include "records/game.h"
#include "records/player.h"
#include "records/ranking.h"
#include "records/score_file.h"
#include "records/score_store.h"
#include "tests/temp_game_dir.h"

namespace {

ScoreImage WorstOrder() {
  ScoreImage image = BlankScoreImage();
  for (int slot = 1; slot <= kPlayerSlots; ++slot) {
    Player& p = image[slot];
    p.slot_free = 0;
    p.handle.Set(slot == 1 ? "TESTER" : "P" + std::to_string(slot));
    p.virus_name.Set("Virus " + std::to_string(slot));
    p.max_size = p.size = slot * 100;
    p.last_day = 22;
  }
  return image;
}

// A caller whose record is in slot 1 of the worst order, logged in.
class StoreBench {
 public:
  StoreBench() {
    InstallPortForTest(&port);
    caller.user_alias = "tester";
    today = {22, 12, 2026};
  }
  ~StoreBench() { UninstallPortForTest(); }
  void LogIn() {
    WriteScoreImage(worst);
    player_slot = 1;
    LoadPlayer();  // the caller's record, as a login leaves it
    port.output.clear();
  }
  TempGameDir dir{TempGameDir::kEnter, "bench"};
  MemoryPort port;
  ScoreImage worst = WorstOrder();
};

void BM_SaveWorstOrder(benchmark::State& state) {
  StoreBench bench;
  for (auto _ : state) {
    state.PauseTiming();
    bench.LogIn();
    state.ResumeTiming();
    SavePlayer();
  }
}
BENCHMARK(BM_SaveWorstOrder)->Unit(benchmark::kMillisecond);

void BM_QuitWorstOrder(benchmark::State& state) {
  StoreBench bench;
  for (auto _ : state) {
    state.PauseTiming();
    bench.LogIn();
    bench.port.input = "   ";  // a key at each of the three pages
    bench.port.input_pos = 0;
    state.ResumeTiming();
    ShowTopList();
  }
}
BENCHMARK(BM_QuitWorstOrder)->Unit(benchmark::kMillisecond);

void BM_StoreBareFiles(benchmark::State& state) {
  StoreBench bench;
  bench.LogIn();
  SavePlayer();  // the files as a save leaves them
  std::string bulletins[3];
  const char* names[3] = {"bulletins/top.ans", "bulletins/top.txt", "bulletins/top.html"};
  for (int i = 0; i < 3; ++i) ReadWholeFile(names[i], bulletins[i]);
  for (auto _ : state) {
    std::string bytes;
    int64_t size = 0;
    ReadScoreBytes(kScoresFile, bytes, size);
    ReplaceFile(kScoresFile, bytes);
    for (int i = 0; i < 3; ++i) ReplaceFileUnflushed(names[i], bulletins[i]);
  }
}
BENCHMARK(BM_StoreBareFiles)->Unit(benchmark::kMillisecond);

void BM_SortImageWorstOrder(benchmark::State& state) {
  ScoreImage worst = WorstOrder();
  for (auto _ : state) {
    ScoreImage image = worst;
    benchmark::DoNotOptimize(SortScoreImage(image, 1));
  }
}
BENCHMARK(BM_SortImageWorstOrder)->Unit(benchmark::kMicrosecond);

}  // namespace
