// league.toml, the sysop's league set-up, read with toml11: it either reads
// or names its fault in one line, whatever bytes it holds.
#include <string>

#include "league/league_config.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LeagueConfig config;
  std::string error;
  if (!ParseLeagueConfig(FuzzBytes(data, size), &config, &error)) {
    FuzzCheck(!error.empty(), "a bad league.toml names its fault");
    FuzzCheck(error.find('\n') == std::string::npos, "the fault is one line");
  }
  return 0;
}
