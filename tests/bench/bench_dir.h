// A temporary game directory for a benchmark: made and entered at the
// start, removed with everything in it at the end.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

struct BenchGameDir {
  BenchGameDir() {
    char pattern[] = "/tmp/zelvina-bench-XXXXXX";
    path = mkdtemp(pattern);
    if (chdir(path.c_str()) != 0) path.clear();
  }
  ~BenchGameDir() {
    if (chdir("/") == 0 && !path.empty()) std::filesystem::remove_all(path);
  }
  std::string path;
};
