// Cost of the sysop's screen: the interpreter runs for every byte sent, the
// painter at every wait for input.
#include <benchmark/benchmark.h>

#include <string>

#include "door/local_console.h"

namespace {

// A typical coloured menu screen: colour changes, box lines, text.
std::string MenuScreen() {
  std::string bytes = "\x1b[2J\x1b[H";
  for (int line = 0; line < 22; ++line) {
    bytes += "\x1b[0;36m\xb3 \x1b[1;33m(";
    bytes += static_cast<char>('A' + line);
    bytes += ")\x1b[0;37m Scan the hard drive for tasty files    \x1b[1;30m....\r\n";
  }
  return bytes;
}

void BM_LocalAnsiPut(benchmark::State& state) {
  const std::string bytes = MenuScreen();
  screen = ScreenModel();
  ConsoleSetWindow(1, 24);
  LocalAnsiReset();
  for (auto _ : state) {
    for (char c : bytes) LocalAnsiPut(c);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_LocalAnsiPut);

void DrawMenu() {
  screen = ScreenModel();
  ConsoleSetWindow(1, 24);
  LocalAnsiReset();
  for (char c : MenuScreen()) LocalAnsiPut(c);
}

void BM_PaintIdle(benchmark::State& state) {
  DrawMenu();
  ScreenModel shown;
  PaintFull(shown, screen, true);
  for (auto _ : state) {
    benchmark::DoNotOptimize(PaintDiff(shown, screen, true));
  }
}
BENCHMARK(BM_PaintIdle);

void BM_PaintFullScreen(benchmark::State& state) {
  DrawMenu();
  size_t bytes = 0;
  for (auto _ : state) {
    ScreenModel shown;
    bytes = PaintFull(shown, screen, true).size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PaintFullScreen);

// A new menu over an old one: most cells change.
void BM_PaintNewScreen(benchmark::State& state) {
  DrawMenu();
  ScreenModel before = screen;
  for (char c : std::string("\x1b[2J\x1b[H\x1b[1;32mThe sewers\r\n")) LocalAnsiPut(c);
  ScreenModel after = screen;
  size_t bytes = 0;
  for (auto _ : state) {
    ScreenModel shown = before;
    bytes = PaintDiff(shown, after, true).size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PaintNewScreen);

// One typed character echoed: one cell and the cursor.
void BM_PaintOneKey(benchmark::State& state) {
  DrawMenu();
  ScreenModel shown;
  PaintFull(shown, screen, true);
  ScreenModel typed = screen;
  typed.cells[23][10].ch = 'x';
  typed.cursor_column = 12;
  for (auto _ : state) {
    ScreenModel s = shown;
    benchmark::DoNotOptimize(PaintDiff(s, typed, true));
  }
}
BENCHMARK(BM_PaintOneKey);

}  // namespace
