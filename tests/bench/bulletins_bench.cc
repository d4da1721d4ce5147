// The bulletins a save and a news entry rewrite: the top list of a full
// game (100 viruses) and a busy day's news (400 entries, about 40 KB), each
// as ANSI, text and HTML, replaced atomically. Goal: well under the 2 ms a
// save of the player file itself takes, so saves and news stay quick.
#include <benchmark/benchmark.h>

#include <string>

#include "community/news.h"
#include "platform/files.h"
#include "records/bulletins.h"
#include "records/game.h"
#include "records/player.h"
#include "records/score_file.h"
#include "tests/temp_game_dir.h"

namespace {

ScoreImage FullGame() {
  ScoreImage image = BlankScoreImage();
  for (int slot = 1; slot <= kPlayerSlots; ++slot) {
    Player& p = image[slot];
    p.slot_free = 0;
    p.handle.Set("P" + std::to_string(slot));
    p.virus_name.Set("|1" + std::to_string(slot % 6) + "Virus number " + std::to_string(slot));
    p.max_size = p.size = 100000 - slot * 100;
    p.last_day = 22;
    p.last_month = 12;
  }
  return image;
}

void BM_TopBulletinsFullGame(benchmark::State& state) {
  TempGameDir dir(TempGameDir::kEnter, "bench");
  ScoreImage image = FullGame();
  for (auto _ : state) UpdateTopBulletins(image);
}
BENCHMARK(BM_TopBulletinsFullGame)->Unit(benchmark::kMicrosecond);

void BM_NewsBulletinsBusyDay(benchmark::State& state) {
  TempGameDir dir(TempGameDir::kEnter, "bench");
  std::string news;
  for (const std::string& line : FreshNewsLines(1, GameDate{22, 12, 2026})) news += line + "\r\n";
  for (int i = 0; i < 400; ++i)
    news += "|15\xAE|07\xAE|08\xAE |13Virus number " + std::to_string(i) +
            " |05was killed by |13COMMAND.COM|05 today.|08\xAF|07\xAF|15\xAF\r\n\r\n";
  ReplaceFile(kNewsFile, news);
  state.counters["news_bytes"] = static_cast<double>(news.size());
  for (auto _ : state) UpdateNewsBulletins();
}
BENCHMARK(BM_NewsBulletinsBusyDay)->Unit(benchmark::kMicrosecond);

}  // namespace
