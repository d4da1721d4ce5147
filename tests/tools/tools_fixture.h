// Small helpers of the data-tool tests: a temporary directory and the path
// of the shipped sources.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files.h"

namespace tools_test {

class TempDir {
 public:
  // mkdtemp writes the final name over the X's in place, so the pattern is a writable local array
  // and not a string literal.
  TempDir() {
    char pattern[] = "/tmp/zeldata-test-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  // Removes the directory with everything a test wrote below it.
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    ReplaceFile(File(name), bytes);
  }
  std::string Read(const std::string& name) const {
    std::string bytes;
    ReadWholeFile(File(name), bytes);
    return bytes;
  }

 private:
  std::string path_;
};

// Without the environment variable the path is relative, so the tests then have to run from the
// top of the source tree.
inline std::string SourceDir() {
  const char* dir = std::getenv("ZELVINA_SOURCE_DIR");
  return dir ? dir : ".";
}

inline std::string DataDir() { return SourceDir() + "/data"; }

}  // namespace tools_test
