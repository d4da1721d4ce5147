// The sysop's zeldata on the game data, as the sysop runs it: a source that
// is not UTF-8 is refused by line and column with nothing written, and an
// installation decompiled and compiled back is the same bytes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

struct DataPair {
  std::string installed, source;
};

std::vector<DataPair> InstalledData() {
  std::vector<DataPair> pairs;
  for (int level = 1; level <= 12; ++level) {
    std::string n = std::to_string(level);
    pairs.push_back({"level" + n + ".dat", "level" + n + ".toml"});
  }
  pairs.push_back({"riddles.dat", "riddles.toml"});
  pairs.push_back({"laugh.dat", "laugh.toml"});
  pairs.push_back({"instruct.doc", "instruct.txt"});
  pairs.push_back({"zel-scr.1", "zel-scr.1.txt"});
  return pairs;
}

TEST(ZeldataSources, BadUtf8IsRefusedByLineAndColumnAndNothingIsWritten) {
  GameDir dir;
  dir.InstallShippedData();
  std::string out;
  ASSERT_EQ(RunZeldata(dir, "decompile . src", out), 0) << out;
  // A literal string holding a Latin-1 byte: what once read past toml11's buffer.
  std::string level = dir.Read("src/level5.toml");
  size_t name = level.find("name = \"");
  ASSERT_NE(name, std::string::npos);
  level.replace(name, 8, "name = 'CAF\xC9' #");
  dir.Write("src/level5.toml", level);
  int line = 1;
  for (size_t i = 0; i < name; ++i) line += level[i] == '\n';
  std::string before = dir.Read("level5.dat");

  EXPECT_EQ(RunZeldata(dir, "compile src .", out), 1);
  EXPECT_NE(out.find("src/level5.toml:" + std::to_string(line) + ":12: not valid UTF-8 (byte C9h"),
            std::string::npos)
      << out;
  EXPECT_EQ(dir.Read("level5.dat"), before);
  EXPECT_EQ(RunZeldata(dir, "compile src/level5.toml new.dat", out), 1);
  EXPECT_FALSE(dir.Exists("new.dat"));
}

TEST(ZeldataSources, EveryInstalledFileSurvivesDecompileAndCompile) {
  GameDir dir;
  dir.InstallShippedData();
  std::string out;
  ASSERT_EQ(RunZeldata(dir, "decompile . src", out), 0) << out;
  ASSERT_EQ(RunZeldata(dir, "compile src again", out), 0) << out;
  for (const DataPair& file : InstalledData()) {
    std::string installed = dir.Read(file.installed);
    EXPECT_FALSE(installed.empty()) << file.installed;
    EXPECT_TRUE(dir.Read("again/" + file.installed) == installed) << file.installed;
    // One file at a time, through standard output, gives the same source.
    ASSERT_EQ(RunZeldata(dir, "decompile " + file.installed + " > one.src", out), 0) << out;
    EXPECT_TRUE(dir.Read("one.src") == dir.Read("src/" + file.source)) << file.installed;
  }
}

}  // namespace
}  // namespace e2e
