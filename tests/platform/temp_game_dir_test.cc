// The tests' own temporary game directory: every test that writes game
// files stands on it, so a directory left behind or a current directory
// not given back would spoil the tests that follow in the same binary.
#include "tests/temp_game_dir.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace {

TEST(TempGameDir, EnteredItIsTheCurrentDirectoryUntilItGoesWithAllItHolds) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::string path;
  {
    TempGameDir dir(TempGameDir::kEnter, "fixture");
    path = dir.path();
    EXPECT_EQ(path.rfind("/tmp/zelvina-fixture-", 0), 0u) << path;
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(path));
    dir.Write("bulletins/top.txt", std::string("a\0b", 3));
    EXPECT_EQ(dir.Read("bulletins/top.txt"), std::string("a\0b", 3));
    EXPECT_TRUE(dir.Exists("bulletins"));
    dir.Write("bulletins/top.txt", "c");  // replaced whole, not appended to
    EXPECT_EQ(dir.Read("bulletins/top.txt"), "c");
    EXPECT_EQ(dir.Read("missing.dat"), "");
    EXPECT_FALSE(dir.Exists("missing.dat"));
  }
  EXPECT_EQ(std::filesystem::current_path(), before);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(TempGameDir, OneNotEnteredLeavesTheCurrentDirectoryAlone) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::string path;
  {
    TempGameDir a, b;
    path = a.path();
    EXPECT_NE(a.path(), b.path());
    EXPECT_EQ(std::filesystem::current_path(), before);
    a.Write("scores.dat", "x");
    EXPECT_EQ(a.File("scores.dat"), a.path() + "/scores.dat");
    EXPECT_FALSE(b.Exists("scores.dat"));
  }
  EXPECT_EQ(std::filesystem::current_path(), before);
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
