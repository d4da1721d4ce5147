// zelsim: plays viruses through a game directory's target tables and prints
// per level the fights won and lost and the days needed to rise.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/balance_sim.h"

int main(int argc, char** argv) {
  SimOptions options;
  std::string dir = ".";
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // A value option in last place has no value and falls through to the usage message: "zelsim
    // --seed" exits with 2.
    bool has_value = i + 1 < argc;
    if (arg == "--seed" && has_value) {
      // The increment consumes the value, so that the next round does not take it for the
      // directory.
      options.seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--viruses" && has_value) {
      options.viruses = std::atoi(argv[++i]);
    } else if (arg == "--max-days" && has_value) {
      options.max_days = std::atoi(argv[++i]);
    } else if (arg == "--no-encounters") {
      options.encounters = false;
    } else if (arg[0] != '-') {
      // When several directories are given, the last one counts.
      dir = arg;
    } else {
      std::fputs("Usage: zelsim [--seed N] [--viruses N] [--max-days N] [--no-encounters] [GAME-DIR]\n", stderr);
      return 2;
    }
  }
  // atoi gives 0 for text that is not a number; at least one virus keeps the averages meaningful.
  if (options.viruses < 1) options.viruses = 1;
  LevelTables tables;
  std::string error;
  if (!LoadLevelTables(dir, tables, error)) {
    std::fprintf(stderr, "zelsim: %s\n", error.c_str());
    return 1;
  }
  SimResult result = RunBalanceSimulation(tables, options);
  std::string table = FormatBalanceTable(result, options);
  std::fwrite(table.data(), 1, table.size(), stdout);
  return 0;
}
