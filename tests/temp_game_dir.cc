/*
 * Makes a unique directory, optionally enters it, and undoes both in the destructor. The
 * constructor and Write throw on failure, while the destructor swallows errors because it may run
 * during stack unwinding.
 */
#include "tests/temp_game_dir.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

TempGameDir::TempGameDir(Entry entry, const std::string& label) {
  std::string pattern = "/tmp/zelvina-" + label + "-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  path_ = pattern;
  if (entry == kEnter) {
    std::error_code error;
    before_ = std::filesystem::current_path(error).string();
    if (error || chdir(path_.c_str()) != 0) {
      // A constructor that throws gets no destructor call, so the directory must be removed here.
      std::filesystem::remove_all(path_, error);
      throw std::runtime_error("cannot enter " + path_);
    }
  }
}

TempGameDir::~TempGameDir() {
  std::error_code ignored;
  // Out of it first: a later relative path of the test must not land in a
  // directory that is gone.
  if (!before_.empty() && chdir(before_.c_str()) != 0) std::filesystem::current_path("/", ignored);
  std::filesystem::remove_all(path_, ignored);
}

void TempGameDir::Write(const std::string& name, std::string_view bytes) const {
  std::filesystem::path file = File(name);
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // This one check also covers a failed folder creation, open or write, since flush fails on a
  // stream already in error.
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

std::string TempGameDir::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  if (!in) return "";
  std::ostringstream bytes;
  // An empty file sets only the failbit of bytes; the result is still "".
  bytes << in.rdbuf();
  return bytes.str();
}

bool TempGameDir::Exists(const std::string& name) const {
  std::error_code ignored;
  return std::filesystem::exists(File(name), ignored);
}
