// A temporary game directory for a test, a benchmark or a fuzz target: made
// fresh under /tmp, removed with everything in it at the end. One that is
// entered is the current directory until then, as the game's own directory
// is for the code under test, and the directory before comes back after.
// It needs nothing but the standard library, so every test binary can use
// it; a directory that cannot be made or entered throws.
#pragma once

#include <string>
#include <string_view>

class TempGameDir {
 public:
  enum Entry { kStayOutside, kEnter };
  // label names the directory for whoever finds one left behind:
  // /tmp/zelvina-<label>-XXXXXX.
  explicit TempGameDir(Entry entry = kStayOutside, const std::string& label = "test");
  ~TempGameDir();
  TempGameDir(const TempGameDir&) = delete;
  TempGameDir& operator=(const TempGameDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // The whole file, made afresh; the folders of a name like "a/b.txt" too.
  void Write(const std::string& name, std::string_view bytes) const;
  std::string Read(const std::string& name) const;  // "" when missing
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
  std::string before_;  // the current directory before entering; "" when not entered
};
