// The sysop's zeldata on the game data, as the sysop runs it: a source that
// is not UTF-8 is refused by line and column with nothing written, an
// installation decompiled and compiled back is the same bytes, and an
// output name that is no regular file is refused and left as it was.
#include <sys/stat.h>
#include <unistd.h>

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

// Run as root, `zeldata compile x.toml /dev/null` once replaced the device
// with a regular file. A FIFO, or a link to one, stands for the device
// here: each command that writes a named file refuses it, exits 1 and
// leaves the FIFO a FIFO.
TEST(ZeldataSources, AnOutputThatIsNoRegularFileIsRefusedAndLeftAsItWas) {
  GameDir dir;
  dir.InstallShippedData();
  std::string out;
  ASSERT_EQ(RunZeldata(dir, "decompile . src", out), 0) << out;
  ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
  ASSERT_EQ(symlink("pipe", dir.File("link").c_str()), 0);
  ASSERT_EQ(mkdir(dir.File("game").c_str(), 0700), 0);
  ASSERT_EQ(symlink("../pipe", dir.File("game/level7.dat").c_str()), 0);
  struct Case {
    const char* command;
    const char* said;
  };
  const Case kCases[] = {
      {"compile src/level5.toml pipe", "zeldata: pipe: cannot write: a FIFO, not a regular file"},
      {"compile src/level5.toml link", "zeldata: link: cannot write: leads to "},
      {"decompile level5.dat pipe", "zeldata: pipe: cannot write: a FIFO, not a regular file"},
      {"decompile level5.dat link", "zeldata: link: cannot write: leads to "},
      {"compile src game", "zeldata: game/level7.dat: cannot write: leads to "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(RunZeldata(dir, c.command, out), 1);
    EXPECT_EQ(out.rfind(c.said, 0), 0u) << out;
    EXPECT_NE(out.find("; nothing written\n"), std::string::npos) << out;
    struct stat st;
    ASSERT_EQ(lstat(dir.File("pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(lstat(dir.File("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
  }
  EXPECT_FALSE(dir.Exists("game/level1.dat"));  // the whole directory: nothing written
}

}  // namespace
}  // namespace e2e
