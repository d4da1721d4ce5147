// Game files of any size and kind through the real binary: a 2 GB player
// file under a memory limit (refused, left alone), memory that runs out in the middle of a
// visit, a 256 MB instructions file, a directory in place of each kind
// of game file, and zeldata's reads of huge or odd files.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/harness.h"
#include "tests/e2e/harness_visit.h"
#include "tests/sanitizer_build.h"

namespace e2e {
namespace {

bool LimitAddressSpace(int pid, rlim_t bytes) {
  struct rlimit limit = {bytes, bytes};
  return prlimit(pid, RLIMIT_AS, &limit, nullptr) == 0;
}

// The address space the process holds now (VmSize), in bytes; 0 unknown.
rlim_t AddressSpaceOf(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  }
  return 0;
}

DoorOptions OnAPty(const std::string& alias) {
  DoorOptions options = CallerOptions(alias);
  options.line = Line::kPty;
  return options;
}

// The way every visit ends on a pseudo-terminal: the caller's colours back
// as the last bytes, the terminal's own modes back.
void ExpectTerminalRestored(Door& door) {
  const std::string out = door.Output();
  ASSERT_GE(out.size(), 4u);
  EXPECT_EQ(out.substr(out.size() - 4), "\x1b[0m");
  EXPECT_FALSE(door.LineInRawMode());
}

// The size of a file and a hash of its first megabyte: enough to tell
// that the game left a damaged file as it was.
std::string SizeAndHeadHash(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return "missing";
  std::ifstream in(path, std::ios::binary);
  std::string head(1 << 20, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(in.gcount()));
  return std::to_string(st.st_size) + " " + std::to_string(std::hash<std::string>{}(head));
}

// zeldata run in the game directory with its address space limited to
// kilobytes (ulimit -v); output is what the arguments' redirections send.
int ZeldataWithin(const GameDir& dir, long kilobytes, const std::string& arguments,
                  std::string& output) {
  return RunCommand("cd '" + dir.path() + "' && ulimit -v " + std::to_string(kilobytes) +
                        " && '" ZELVINA_BUILD_DIR "/tools/zeldata' " + arguments,
                    output);
}

// A damaged 2 GB scores.dat (sparse: its first 101 records a real player
// file) under a 1.5 GB address-space limit: the first read of it ends the
// visit through the fatal I/O report (EFBIG), the terminal restored, the
// sysop log saying what to do, and the file is left exactly as it was.
TEST(Bounds, AHugePlayerFileUnderAMemoryLimitEndsThroughTheFatalPathAndIsLeftAlone) {
  if (kSanitizedBuild) GTEST_SKIP() << "no address-space limit under the address sanitizer";
  GameDir dir;
  dir.InstallShippedData();
  WriteMaintStamp(dir);
  WritePlayers(dir, {{4, KnownPlayer("Host", "Hosty")}});
  const std::string scores = dir.path() + "/scores.dat";
  ASSERT_EQ(truncate(scores.c_str(), int64_t{2} << 30), 0);
  const std::string before = SizeAndHeadHash(scores);
  Door door(dir, OnAPty("Host"));
  // The title waits for a key before any game file is read.
  ASSERT_TRUE(LimitAddressSpace(door.pid(), 1500000000));
  EXPECT_FALSE(EnterAsKnownVirus(door));
  EXPECT_EQ(door.WaitExit(), EFBIG);
  ExpectTerminalRestored(door);
  EXPECT_NE(door.LocalOutput().find("Fatal I/O error 27 (File too large) on scores.dat"),
            std::string::npos)
      << door.LocalOutput();
  EXPECT_EQ(SizeAndHeadHash(scores), before);
  std::string log = dir.Read("zelvina.log");
  EXPECT_NE(log.find("bad game file: scores.dat holds 2147483648 bytes, more than its 101 records "
                     "(82315 bytes); keep a copy and cut it with truncate -s 82315 scores.dat"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(": visit end: fatal I/O error\n"), std::string::npos) << log;
}

// Memory that runs out in the middle of a visit (here: the address space
// held tight at the main menu, then "?" asks for a 1 MB instructions file)
// ends the visit through the fatal path: the terminal restored, the report
// on the console only, exit code 12; never an abort.
TEST(Bounds, MemoryThatRunsOutEndsTheVisitThroughTheFatalPath) {
  if (kSanitizedBuild) GTEST_SKIP() << "no address-space limit under the address sanitizer";
  GameDir dir;
  dir.InstallShippedData();
  WriteMaintStamp(dir);
  WritePlayers(dir, {{1, KnownPlayer("Host", "Hosty")}});
  dir.Write("instruct.doc", std::string(2 << 20, 'i'));
  Door door(dir, OnAPty("Host"));
  ASSERT_TRUE(EnterAsKnownVirus(door)) << VisibleText(door.Output());
  rlim_t held = AddressSpaceOf(door.pid());
  ASSERT_GT(held, 0u);
  ASSERT_TRUE(LimitAddressSpace(door.pid(), held + 128 * 1024));
  door.Send("?");
  EXPECT_EQ(door.WaitExit(), ENOMEM);
  ExpectTerminalRestored(door);
  EXPECT_NE(door.LocalOutput().find("Fatal error 12 (Cannot allocate memory)"), std::string::npos)
      << door.LocalOutput();
  EXPECT_EQ(door.Output().find("Fatal error"), std::string::npos);
  std::string log = dir.Read("zelvina.log");
  EXPECT_NE(log.find(": Fatal error 12 (Cannot allocate memory)\n"), std::string::npos) << log;
  EXPECT_NE(log.find(": visit end: fatal I/O error\n"), std::string::npos) << log;
}

// zeldata lists mail.dat as the game reads it: a 2 GB mail.dat under a
// 1.5 GB limit lists its first 10,000 slots and says the rest is unread.
TEST(Bounds, ZeldataListsTheMailSlotsTheGameReadsOfAHugeMailFile) {
  if (kSanitizedBuild) GTEST_SKIP() << "no address-space limit under the address sanitizer";
  GameDir dir;
  dir.Write("mail.dat", "");
  ASSERT_EQ(truncate((dir.path() + "/mail.dat").c_str(), int64_t{2} << 30), 0);
  std::string output;
  EXPECT_EQ(ZeldataWithin(dir, 1464843, "mail mail.dat 2>&1 >/dev/null", output), 0)
      << output;
  EXPECT_EQ(output,
            "zeldata: bad game file: mail.dat holds 2147483648 bytes; only its first 10000 "
            "slots are read\n");
}

// zeldata out of memory says so and exits with 12, not an abort: a level
// source of the most a level source may hold, under a limit of 250 MB
// (its parse takes some 300 MB).
TEST(Bounds, ZeldataOutOfMemorySaysSoAndExitsWithTwelve) {
  if (kSanitizedBuild) GTEST_SKIP() << "no address-space limit under the address sanitizer";
  GameDir dir;
  std::string source;
  const std::string target =
      "\n[[target]]\nname = \"a file\"\nbytes = 10\nreward_bytes = 3\n"
      "defeat_line = \"It bites.\"\nvictory_line = \"Yours.\"\n";
  while (source.size() + target.size() <= 16 << 20) source += target;
  dir.Write("level1.toml", source);
  std::string output;
  EXPECT_EQ(ZeldataWithin(dir, 250000, "compile level1.toml level1.dat 2>&1", output), ENOMEM)
      << output;
  EXPECT_EQ(output, "zeldata: Fatal error 12 (Cannot allocate memory)\n");
  EXPECT_FALSE(dir.Exists("level1.dat"));
}

// A data source that is no file: laugh.toml a link to /dev/zero is
// refused at once, in one line, not read until memory is gone.
TEST(Bounds, ZeldataRefusesADeviceInPlaceOfASource) {
  GameDir dir;
  ASSERT_EQ(symlink("/dev/zero", (dir.path() + "/laugh.toml").c_str()), 0);
  std::string output;
  EXPECT_EQ(RunZeldata(dir, "compile laugh.toml laugh.dat", output), 1) << output;
  EXPECT_EQ(output, "zeldata: laugh.toml: cannot read: Not a regular file\n");
  EXPECT_FALSE(dir.Exists("laugh.dat"));
}

// A 3 GB level file (sparse) is refused by its size under a 500 MB limit,
// not read whole.
TEST(Bounds, ZeldataRefusesToDecompileAHugeLevelFile) {
  if (kSanitizedBuild) GTEST_SKIP() << "no address-space limit under the address sanitizer";
  GameDir dir;
  dir.Write("level4.dat", "");
  ASSERT_EQ(truncate((dir.path() + "/level4.dat").c_str(), int64_t{3} << 30), 0);
  std::string output;
  EXPECT_EQ(ZeldataWithin(dir, 500000, "decompile level4.dat level4.toml 2>&1", output), 1)
      << output;
  EXPECT_EQ(output,
            "zeldata: level4.dat: holds 3221225472 bytes, more than the game reads of it (at "
            "most 50855936)\n");
  EXPECT_FALSE(dir.Exists("level4.toml"));
}

// zeldata's readers of the player file refuse one longer than its 101
// records in one line, exit non-zero and leave the file as it was.
TEST(Bounds, ZeldataRefusesAnOversizedPlayerFileInOneLine) {
  GameDir dir;
  WritePlayers(dir, {{4, KnownPlayer("Host", "Hosty")}});
  const std::string scores = dir.path() + "/scores.dat";
  ASSERT_EQ(truncate(scores.c_str(), int64_t{2} << 30), 0);
  const std::string before = SizeAndHeadHash(scores);
  for (const char* command : {"scores", "scores -a", "rename Hosty Tosty", "delete Hosty"}) {
    std::string output;
    EXPECT_EQ(RunCommand("cd '" + dir.path() + "' && '" ZELVINA_BUILD_DIR "/tools/zeldata' " +
                             command + " 2>&1",
                         output),
              1)
        << command << ": " << output;
    EXPECT_EQ(output,
              "zeldata: bad game file: scores.dat holds 2147483648 bytes, more than its 101 "
              "records (82315 bytes); keep a copy and cut it with truncate -s 82315 scores.dat\n")
        << command;
    EXPECT_EQ(SizeAndHeadHash(scores), before) << command;
  }
}

// A 256 MB instructions file (sparse) sends its first megabyte at "?",
// says so once on the console, and the visit goes on.
TEST(Bounds, AHugeInstructionsFileSendsItsFirstMegabyte) {
  GameDir dir;
  dir.InstallShippedData();
  WriteMaintStamp(dir);
  WritePlayers(dir, {{1, KnownPlayer("Host", "Hosty")}});
  dir.Write("instruct.doc", "How to play\r\n");
  ASSERT_EQ(truncate((dir.path() + "/instruct.doc").c_str(), int64_t{256} << 20), 0);
  Door door(dir, CallerOptions("Host"));
  ASSERT_TRUE(EnterAsKnownVirus(door)) << VisibleText(door.Output());
  size_t before = door.Output().size();
  door.Send("?");
  ASSERT_TRUE(WaitForVisible(door, "[Press Any Key]", 15000));
  size_t sent = door.Output().size() - before;
  EXPECT_GE(sent, size_t{1} << 20);
  EXPECT_LE(sent, (size_t{1} << 20) + 4096);
  door.Send(" ");
  ASSERT_TRUE(WaitForVisible(door, kMainMenuPrompt));
  EXPECT_NE(door.LocalOutput().find(
                "bad game file: instruct.doc holds 268435456 bytes; only its first 1048576 are read"),
            std::string::npos)
      << door.LocalOutput();
  door.Hangup();
  door.WaitExit();
}

// Plays on with the answers until the console has said the text; false
// when the door ends first or nothing is said within the time.
bool PlayUntilSaid(Door& door, const std::string& said, const std::vector<Answer>& answers) {
  for (int tries = 0; tries < 50; ++tries) {
    if (door.LocalOutput().find(said) != std::string::npos) return true;
    PlayUntil(door, "\x01 never shown", answers, {}, 300);
  }
  return door.LocalOutput().find(said) != std::string::npos;
}

// A directory in place of a game file: where the file's errors end the
// visit, the fatal I/O report names EISDIR; where the game goes on without
// the file, the console line names it.
struct DirectoryCase {
  const char* name;
  const char* file;
  const char* keys;  // at every main menu
  bool fatal;
  int size = 64, max_size = 64;
  uint8_t dead = 0;
};

void PrintTo(const DirectoryCase& c, std::ostream* out) { *out << c.file; }

class DirectoryInPlace : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(DirectoryInPlace, NamesEISDIR) {
  const DirectoryCase& c = GetParam();
  GameDir dir;
  dir.InstallShippedData();
  if (std::string(c.file) != "maint.dat") WriteMaintStamp(dir);
  Player host = KnownPlayer("Host", "Hosty");
  host.size = c.size;
  host.max_size = c.max_size;
  host.dead = c.dead;
  WritePlayers(dir, {{1, host}});
  const std::string path = dir.path() + "/" + c.file;
  unlink(path.c_str());
  ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
  Door door(dir, CallerOptions("Host"));
  std::vector<Answer> answers = EntryAnswers();
  answers.push_back({kMainMenuPrompt, c.keys});
  if (c.fatal) {
    EXPECT_FALSE(PlayUntil(door, "\x01 never shown", answers));
    EXPECT_EQ(door.WaitExit(), EISDIR);
    EXPECT_NE(door.LocalOutput().find(std::string("Fatal I/O error 21 (Is a directory) on ") +
                                      c.file),
              std::string::npos)
        << door.LocalOutput();
  } else {
    EXPECT_TRUE(PlayUntilSaid(door,
                              std::string("bad game file: ") + c.file +
                                  " cannot be read: error 21 (Is a directory)",
                              answers))
        << door.LocalOutput() << VisibleText(door.Output());
    // The visit went on: it ends as a hang-up (or the dead virus's quit) does.
    door.Hangup();
    EXPECT_EQ(door.WaitExit(), 0);
  }
  rmdir(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, DirectoryInPlace,
    ::testing::Values(DirectoryCase{"MaintDat", "maint.dat", "", true},
                      DirectoryCase{"MailDat", "mail.dat", "", true},
                      DirectoryCase{"LevelFile", "level1.dat", "B", true},
                      DirectoryCase{"News", "zelvina.nws", "", false},
                      DirectoryCase{"Instructions", "instruct.doc", "?", false},
                      // a laugh that heals
                      DirectoryCase{"LaughDat", "laugh.dat", "BL", false, 10, 64},
                      DirectoryCase{"SlimeDat", "slime.dat", "SC", false},
                      // big enough for the next level
                      DirectoryCase{"RiddlesDat", "riddles.dat", "SA", false, 200, 200},
                      // a dead virus is told so
                      DirectoryCase{"TextSection", "zel-scr.1", "", false, 64, 64, 1}),
    [](const ::testing::TestParamInfo<DirectoryCase>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
