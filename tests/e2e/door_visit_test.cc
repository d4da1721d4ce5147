// A caller's visit through the real binary: the title, a key, the way out.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/version.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/harness_visit.h"

namespace e2e {
namespace {

TEST(DoorVisit, PipeCallerSeesTitleAndLeavesWithExitCodeZero) {
  GameDir dir;
  dir.InstallShippedData();
  Door door(dir);
  ASSERT_TRUE(door.WaitFor(std::string("v") + kGameVersion + "/linux")) << door.Output();
  ASSERT_TRUE(door.WaitFor("ess ")) << door.Output();
  EXPECT_NE(door.Output().find("\x1b[1;32m"), std::string::npos);
  // The pause prompt stands at column 33 of row 17.
  EXPECT_NE(door.Output().find("\x1b[17;33H"), std::string::npos);
  door.Send("x");
  ASSERT_TRUE(door.WaitFor("virus")) << door.Output();
  door.Send("n");
  EXPECT_EQ(door.WaitExit(10000), 0) << door.Output();
}

TEST(DoorVisit, NewVirusQuitsThroughTheFarewell) {
  GameDir dir;
  dir.InstallShippedData();
  DoorOptions options;
  options.game_pauses = true;
  Door door(dir, options);
  ASSERT_TRUE(EnterAsNewVirus(door, "Slimey")) << VisibleText(door.Output());
  door.Send("q");
  ASSERT_TRUE(WaitForVisible(door, "Press Any Key", 10000)) << VisibleText(door.Output());
  door.Send(" ");
  ASSERT_TRUE(WaitForVisible(door, "Zelvina awaits your return!", 10000))
      << VisibleText(door.Output());
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitForVisible(door, "is falling asleep. Please wait, Slimey . . . ZzZzZzZz !"))
      << VisibleText(door.Output());
  // Five steps of 400 ms: the farewell is never hurried.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900));
  EXPECT_EQ(door.WaitExit(10000), 0);
}

TEST(DoorVisit, UsageLinesForAWrongArgumentCountOrCharacterSet) {
  // The arguments, and what the console says before the usage (nothing
  // where the count alone is wrong). A mistyped sysop option is never
  // taken for a drop file. The usage goes to standard output only for a
  // start with no argument at all: after a wrong command line it goes to
  // standard error with the reason, never down a caller's line.
  const std::string usage =
      "Example : zelvina /bbs/node1/DORINFO1.DEF\n"
      "          zelvina /bbs/node1/DOOR.SYS\n"
      "          zelvina /bbs/node1/CHAIN.TXT\n"
      "Local mode: zelvina -L\n"
      "Node number: zelvina -N 3 /bbs/node3/DOOR.SYS\n"
      "Caller's character set: zelvina -c utf8 /bbs/node1/DOOR32.SYS (or -c cp437)\n"
      "Nodes in play: zelvina --who\n"
      "Watch a node: zelvina --monitor 3\n";
  const std::vector<std::pair<std::vector<std::string>, std::string>> wrong = {
      {{"a", "b"}, ""},
      {{"-c", "latin1", "door.sys"}, "zelvina: -c takes utf8 or cp437, not \"latin1\"\n"},
      {{"door.sys", "-c"}, "zelvina: -c takes utf8 or cp437, not \"\"\n"},
      {{"-c", "utf8"}, ""},
      {{"-N", "../../x", "door.sys"},
       "zelvina: -N takes a node number (1 or more), not \"../../x\"\n"},
      {{"door.sys", "-N", "0"}, "zelvina: -N takes a node number (1 or more), not \"0\"\n"},
      {{"-N", "\x1b]0;x\x07", "door.sys"},
       "zelvina: -N takes a node number (1 or more), not \"?]0;x?\"\n"},
      {{"--monitor"}, "zelvina: --monitor needs a node number, e.g. --monitor 3\n"},
      {{"--monitor", "x"}, "zelvina: --monitor needs a node number, e.g. --monitor 3\n"},
      {{"--who", "3"}, "zelvina: --who takes nothing more\n"},
      {{"--frobnicate"}, "zelvina: unknown option --frobnicate\n"},
      {{"--version", "x"}, "zelvina: unknown option --version\n"},
  };
  for (const auto& [args, console] : wrong) {
    SCOPED_TRACE(testing::PrintToString(args));
    GameDir dir;
    DoorOptions options;
    options.args = args;
    Door door(dir, options);
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_EQ(door.Output(), "");
    EXPECT_EQ(door.LocalOutput(), console + usage);
    EXPECT_FALSE(dir.Exists("zelvina.log"));
  }
}

}  // namespace
}  // namespace e2e
