// The save of the player in play with 100 players stored in the worst
// order (smallest first): the whole file is read, sorted in memory and
// replaced once. The goal is the cost of reading and writing the 82 KB file
// once, under 5 ms, the top list bulletins it rewrites included.
#include <benchmark/benchmark.h>

#include <string>

#include "door/door.h"
#include "door/test_port.h"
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

void BM_SaveWorstOrder(benchmark::State& state) {
  TempGameDir dir(TempGameDir::kEnter, "bench");
  MemoryPort port;
  InstallPortForTest(&port);
  caller.user_alias = "tester";
  today = {22, 12, 2026};
  ScoreImage worst = WorstOrder();
  for (auto _ : state) {
    state.PauseTiming();
    WriteScoreImage(worst);
    player_slot = 1;
    LoadPlayer();  // the caller's record, as a login leaves it
    port.output.clear();
    state.ResumeTiming();
    SavePlayer();
  }
  UninstallPortForTest();
}
BENCHMARK(BM_SaveWorstOrder)->Unit(benchmark::kMillisecond);

void BM_SortImageWorstOrder(benchmark::State& state) {
  ScoreImage worst = WorstOrder();
  for (auto _ : state) {
    ScoreImage image = worst;
    benchmark::DoNotOptimize(SortScoreImage(image, 1));
  }
}
BENCHMARK(BM_SortImageWorstOrder)->Unit(benchmark::kMicrosecond);

}  // namespace
