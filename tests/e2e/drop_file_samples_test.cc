// The drop file samples of docs/examples, as shipped: each starts a visit
// on the line it names, for the caller, node and minutes it names, as a
// BBS that writes such a file would.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "tests/e2e/harness.h"
#include "tests/e2e/harness_visit.h"

namespace e2e {
namespace {

std::string Sample(const std::string& name) {
  std::ifstream in(std::string(ZELVINA_SOURCE_DIR) + "/docs/examples/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DropFileSamples, EachStartsAVisitForItsCallerNodeAndMinutes) {
  struct Case {
    const char* file;
    Line line;          // DOOR32.SYS names a telnet socket on descriptor 5
    const char* kind;   // as --who and the sysop log name the line
  } cases[] = {
      {"DOOR.SYS", Line::kPipe, "pipe"},
      {"DOOR32.SYS", Line::kSocket, "telnet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string sample = Sample(c.file);
    ASSERT_FALSE(sample.empty()) << "docs/examples/" << c.file << " is missing";
    GameDir dir;
    dir.InstallShippedData();
    DoorOptions options;
    options.line = c.line;
    options.drop_file_name = c.file;
    options.drop_file_contents = sample;
    Door door(dir, options);
    ASSERT_TRUE(EnterAsNewVirus(door, "Sample Slime")) << VisibleText(door.Output());

    // Node 3, the alias, the line and the 45 minutes of both samples.
    DoorOptions who_options;
    who_options.args = {"--who"};
    Door who(dir, who_options);
    ASSERT_EQ(who.WaitExit(10000), 0);
    std::regex node3("\n +3  Nightcrawler +Sample Slime +" + std::string(c.kind) + " +4[45] ");
    EXPECT_TRUE(std::regex_search("\n" + who.Output(), node3)) << who.Output();

    ASSERT_TRUE(QuitFromMainMenu(door)) << VisibleText(door.Output());
    std::string log = dir.Read("zelvina.log");
    EXPECT_NE(log.find(std::string("node 3: visit start: Nightcrawler (") + c.kind + ")"),
              std::string::npos)
        << log;
  }
}

}  // namespace
}  // namespace e2e
