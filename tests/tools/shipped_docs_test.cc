// What the README promises a newcomer stays true as the tree changes: two
// commands for a new machine, a map line for every source folder, and
// every sample in docs/examples run by some test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "tests/tools/tools_fixture.h"

namespace tools_test {
namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lines of the README's "## title" section, up to the next "## ".
std::vector<std::string> Section(const std::string& readme, const std::string& title) {
  std::vector<std::string> lines;
  std::istringstream in(readme);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("## ", 0) == 0) inside = line == "## " + title;
    else if (inside) lines.push_back(line);
  }
  return lines;
}

TEST(ShippedDocs, ReadmeHasTwoCommandsForANewMachineAndMapsEverySourceFolder) {
  const std::string readme = ReadText(SourceDir() + "/README.md");
  ASSERT_FALSE(readme.empty());
  std::vector<std::string> commands;
  for (const std::string& line : Section(readme, "On a new machine"))
    if (line.rfind("    ", 0) == 0) {
      std::string command = line.substr(4, line.find('#', 4) - 4);
      command.erase(command.find_last_not_of(' ') + 1);
      commands.push_back(command);
    }
  EXPECT_EQ(commands, (std::vector<std::string>{"make play", "make test"}));

  std::set<std::string> mapped;
  for (const std::string& line : Section(readme, "Source tree")) {
    if (line.rfind("- `", 0) != 0) continue;
    std::string folder = line.substr(3, line.find('`', 3) - 3);
    EXPECT_TRUE(mapped.insert(folder).second) << folder << " is mapped twice";
  }
  std::set<std::string> folders;
  for (const auto& entry : std::filesystem::directory_iterator(SourceDir())) {
    std::string name = entry.path().filename().string();
    // Hidden folders and build directories are no part of the source.
    if (!entry.is_directory() || name[0] == '.' || name.rfind("build", 0) == 0) continue;
    folders.insert(name + "/");
  }
  EXPECT_EQ(mapped, folders);
}

TEST(ShippedDocs, EverySampleIsRunByATest) {
  std::string tests;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(SourceDir() + "/tests"))
    if (entry.path().extension() == ".cc") tests += ReadText(entry.path().string());
  int samples = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(SourceDir() + "/docs/examples")) {
    std::string name = entry.path().filename().string();
    ++samples;
    EXPECT_NE(tests.find("\"" + name + "\""), std::string::npos)
        << "docs/examples/" << name << " is used by no test";
  }
  EXPECT_GT(samples, 0);
}

}  // namespace
}  // namespace tools_test
