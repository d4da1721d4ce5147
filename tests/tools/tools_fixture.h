// Small helpers of the data-tool tests: the temporary directory and the
// path of the shipped sources.
#pragma once

#include <cstdlib>
#include <string>

#include "tests/temp_game_dir.h"

namespace tools_test {

// Without the environment variable the path is relative, so the tests then have to run from the
// top of the source tree.
inline std::string SourceDir() {
  const char* dir = std::getenv("ZELVINA_SOURCE_DIR");
  return dir ? dir : ".";
}

inline std::string DataDir() { return SourceDir() + "/data"; }

}  // namespace tools_test
