// The bulletins: the top list of a full game (100 viruses) and a busy
// day's news (400 entries, about 40 KB) rendered whole, each as ANSI, text
// and HTML, replaced atomically (goal: well under the 2 ms a save of the
// player file itself takes); and one news entry on that day
// (BM_NewsEntryBusyDay: the append and its lines carried onto the tails of
// the three news bulletins and their note) beside its bare reference, the
// entry's own file work: its append under the news lock
// (BM_NewsEntryBareAppend). The bulletins are four more small writes of
// their own files; a whole rendering per entry (BM_NewsBulletinsBusyDay,
// what an entry cost before) is some fifty times the entry.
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

// A news entry as a fight writes it.
const char kEntry[] = "|15\xAE|07\xAE|08\xAE |13Virus number 401 |05was killed by "
                      "|13COMMAND.COM|05 today.|08\xAF|07\xAF|15\xAF";

// Today's news of a busy day, 400 entries; returns its size.
size_t WriteBusyDay() {
  today = {22, 12, 2026};
  std::string news;
  for (const std::string& line : FreshNewsLines(1, today)) news += line + "\r\n";
  for (int i = 0; i < 400; ++i)
    news += "|15\xAE|07\xAE|08\xAE |13Virus number " + std::to_string(i) +
            " |05was killed by |13COMMAND.COM|05 today.|08\xAF|07\xAF|15\xAF\r\n\r\n";
  ReplaceFile(kNewsFile, news);
  return news.size();
}

void BM_NewsBulletinsBusyDay(benchmark::State& state) {
  TempGameDir dir(TempGameDir::kEnter, "bench");
  state.counters["news_bytes"] = static_cast<double>(WriteBusyDay());
  for (auto _ : state) UpdateNewsBulletins();
}
BENCHMARK(BM_NewsBulletinsBusyDay)->Unit(benchmark::kMicrosecond);

void BM_NewsEntryBusyDay(benchmark::State& state) {
  TempGameDir dir(TempGameDir::kEnter, "bench");
  WriteBusyDay();
  UpdateNewsBulletins();  // the bulletins as the day's entries left them
  for (auto _ : state) AddNewsEntry({kEntry});
}
BENCHMARK(BM_NewsEntryBusyDay)->Unit(benchmark::kMicrosecond);

void BM_NewsEntryBareAppend(benchmark::State& state) {
  TempGameDir dir(TempGameDir::kEnter, "bench");
  WriteBusyDay();
  const std::string bytes = std::string(kEntry) + "\r\n\r\n";
  for (auto _ : state) {
    FileLock lock(kNewsFile);
    AppendToFile(kNewsFile, bytes);
  }
}
BENCHMARK(BM_NewsEntryBareAppend)->Unit(benchmark::kMicrosecond);

}  // namespace
