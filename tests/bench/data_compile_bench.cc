// zeldata compile of one source with many entries, as the sysop runs it
// (read the source, compile, write the installed file): a level of 2,500
// and of 20,000 targets, and laugh.toml of as many jokes. The goal is a
// compile linear in the number of entries: 20,000 targets in about a
// second, eight times the 2,500 and no more.
#include <benchmark/benchmark.h>

#include <string>

#include "tests/temp_game_dir.h"
#include "tools/data_dir.h"

namespace {

std::string LevelSource(int targets) {
  std::string source = "# a large level\n";
  for (int i = 1; i <= targets; ++i) {
    std::string n = std::to_string(i);
    source += "\n[[target]]\nname = \"target file " + n + ".exe\"\nbytes = " + n +
              "\nreward_bytes = 3\ndefeat_line = \"|12The file " + n +
              " bites back.\"\nvictory_line = \"|10File " + n + " is yours.\"\n";
  }
  return source;
}

std::string LaughSource(int jokes) {
  std::string source = "jokes = [\n";
  for (int i = 1; i <= jokes; ++i) {
    source += "  \"|14Joke " + std::to_string(i) + ": a virus walks into a bar.\",\n";
  }
  return source + "]\n";
}

void CompileEach(benchmark::State& state, const std::string& name, const std::string& source,
                 const std::string& installed) {
  TempGameDir dir(TempGameDir::kEnter, "bench");
  dir.Write(name, source);
  for (auto _ : state) {
    std::string message;
    if (!CompileOneFile(name, installed, message)) {
      state.SkipWithError(message.c_str());
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CompileLevel(benchmark::State& state) {
  CompileEach(state, "level1.toml", LevelSource(static_cast<int>(state.range(0))), "level1.dat");
}
BENCHMARK(BM_CompileLevel)->Arg(2500)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_CompileLaugh(benchmark::State& state) {
  CompileEach(state, "laugh.toml", LaughSource(static_cast<int>(state.range(0))), "laugh.dat");
}
BENCHMARK(BM_CompileLaugh)->Arg(2500)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
