// The sysop log: the line format, caller text made safe, the roll at the
// size limit with several writers, and the visit's start and end lines.
#include "door/sysop_log.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "door/door.h"
#include "platform/files.h"
#include "tests/temp_game_dir.h"

namespace {

class SysopLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetVisitLog();
    SetLogNode(3);
  }
  void TearDown() override {
    ResetVisitLog();
    SetLogNode(0);
    clock_hook = nullptr;
  }
  static std::string Read(const std::string& name) {
    std::string bytes;
    ReadWholeFile(name, bytes);
    return bytes;
  }
  TempGameDir game_dir_{TempGameDir::kEnter, "log"};
};

LocalTime FixedTime() { return {2026, 12, 22, 9, 5, 3, 0}; }

TEST_F(SysopLogTest, LineHoldsDateTimeNodeAndTextOnOneLine) {
  struct Case {
    LocalTime when;
    int node;
    std::string text, line;
  };
  const Case cases[] = {
      {{2026, 12, 22, 9, 5, 3, 0}, 3, "visit start: Tester (pipe)",
       "2026-12-22 09:05:03 node 3: visit start: Tester (pipe)\n"},
      {{2027, 1, 1, 0, 0, 0, 0}, 12345, "visit end: quit",
       "2027-01-01 00:00:00 node 12345: visit end: quit\n"},
      // A line break that got into a text cannot start a line of its own.
      {{2026, 6, 30, 23, 59, 59, 0}, 1, "a\r\nb\nc", "2026-06-30 23:59:59 node 1: a  b c\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SysopLogLine(c.when, c.node, c.text), c.line);
  }
  // A program that is no visit names itself where the node stands.
  EXPECT_EQ(SysopLogLine(FixedTime(), "zeldata", "deleted \"Goo\"\n"),
            "2026-12-22 09:05:03 zeldata: deleted \"Goo\" \n");
}

TEST_F(SysopLogTest, CallerTextLosesCodesShowsControlsAndBecomesUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"|12Red|15Blob", "RedBlob"},
      {"`!Glow`@worm", "Glowworm"},
      {"Evil\x1b[2J\x1b]0;owned\x07Name", "Evil?[2J?]0;owned?Name"},
      {"Two\r\nLines", "Two??Lines"},
      {"Caf\x82 \xDB\xB2", "Caf\xC3\xA9 \xE2\x96\x88\xE2\x96\x93"},
      // 9Bh is a C1 control byte to some terminals; as CP437 it is a cent sign.
      {"x\x9B" "31m", "x\xC2\xA2" "31m"},
      {"|CLclear|CRbreak", "clearbreak"},
  };
  for (const auto& [text, safe] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(LogSafeText(text), safe);
  }
}

// Every byte a terminal acts on, for both kinds of terminal: C0 controls
// and DEL always, C1 controls as the terminal reads them (raw bytes 80h-9Fh
// in an 8-bit locale, U+0080-U+009F in a UTF-8 one). Line ends and tabs
// of the tools' own text stay; everything else is kept as it is.
TEST(SysopTerminalText, EveryControlBecomesThePlaceholder) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    bool c0 = (byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F;
    bool c1 = byte >= 0x80 && byte <= 0x9F;
    EXPECT_EQ(SysopTerminalText(one, false), c0 || c1 ? "?" : one) << byte;
    EXPECT_EQ(SysopTerminalText(one, true), c0 ? "?" : one) << byte;
  }
  struct Case {
    std::string text;
    bool utf8;
    std::string shown;
  } cases[] = {
      {"title \x9d" "0;PWNED\x9c", false, "title ?0;PWNED?"},
      {"\x1b]52;c;Y2xpcA==\x07", true, "?]52;c;Y2xpcA==?"},
      {"\xc2\x9b" "2J \xc2\x90q\xc2\x9c", true, "?2J ?q?"},  // C1 in UTF-8
      {"\xc2\xa2 \xe2\x95\x9d caf\xc3\xa9", true, "\xc2\xa2 \xe2\x95\x9d caf\xc3\xa9"},
      {"one\nnode\t3\r\n", true, "one\nnode\t3?\n"},
      {"cut \xc2", true, "cut \xc2"},
  };
  for (const Case& c : cases) EXPECT_EQ(SysopTerminalText(c.text, c.utf8), c.shown) << c.text;
}

TEST_F(SysopLogTest, RollsAtTheLimitKeepingOneOlderFile) {
  const std::string old_lines = std::string(99, 'o') + "\n";
  ASSERT_EQ(AppendToFile("test.log.1", "the older file\n"), 0);
  ASSERT_EQ(AppendToFile("test.log", old_lines), 0);
  // Below the limit nothing moves.
  AppendLogLine("test.log", "test.log.1", 200, "first\n");
  EXPECT_EQ(Read("test.log"), old_lines + "first\n");
  EXPECT_EQ(Read("test.log.1"), "the older file\n");
  // Brings the file to 100 + 6 + 95 = 201 bytes, so the next append finds it past the limit.
  ASSERT_EQ(AppendToFile("test.log", std::string(94, 'p') + "\n"), 0);
  // At the limit (200 bytes now) the next line starts a fresh file.
  AppendLogLine("test.log", "test.log.1", 200, "second\n");
  EXPECT_EQ(Read("test.log"), "second\n");
  // The roll replaces the older file, whose text is gone.
  EXPECT_EQ(Read("test.log.1"), old_lines + "first\n" + std::string(94, 'p') + "\n");
}

TEST_F(SysopLogTest, SeveralWritersAtOnceLoseNoLineAndTearNone) {
  // Four processes write 400 lines each; the limit is met once on the way.
  constexpr int kWriters = 4, kLines = 400;
  // The lines are 57 to 59 bytes long, 93960 in all. That passes 49152 once but stays under twice
  // that, so no second roll can discard the first rolled file.
  constexpr int64_t kLimit = 48 * 1024;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int i = 0; i < kLines; ++i) {
        std::string line = "writer " + std::to_string(w) + " line " + std::to_string(i) + " " +
                           std::string(40, static_cast<char>('a' + w)) + "\n";
        AppendLogLine("busy.log", "busy.log.1", kLimit, line);
      }
      // _exit keeps the child from running the test program's own cleanup or flushing output
      // buffers copied from the parent.
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::string rolled = Read("busy.log.1"), current = Read("busy.log");
  EXPECT_GE(static_cast<int64_t>(rolled.size()), kLimit);
  EXPECT_LT(static_cast<int64_t>(current.size()), kLimit);
  std::set<std::string> seen;
  // One letter and 39 repeats of it make the 40 written, so a line mixed from two writers does not
  // match.
  const std::regex whole("writer ([0-3]) line [0-9]+ ([a-d])\\2{39}");
  std::istringstream all(rolled + current);
  for (std::string line; std::getline(all, line);) {
    ASSERT_TRUE(std::regex_match(line, whole)) << line;
    // Writer and number make each line unique, so a failed insert means a line was written twice;
    // the final count of 1600 shows that none is missing.
    EXPECT_TRUE(seen.insert(line).second) << "twice: " << line;
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kWriters * kLines));
}

TEST_F(SysopLogTest, VisitEndIsWrittenOnceAndOnlyAfterAStart) {
  clock_hook = FixedTime;
  LogVisitEnd("quit");  // no visit started: nothing
  EXPECT_FALSE(FileExists(kSysopLogFile));
  LogVisitStart("|10Slime\x1b[31mQueen", "pipe");
  LogVisitEnd("kick");
  LogVisitEnd("ended");  // the fallback of a later way out stays silent
  EXPECT_EQ(Read(kSysopLogFile),
            "2026-12-22 09:05:03 node 3: visit start: Slime?[31mQueen (pipe)\n"
            "2026-12-22 09:05:03 node 3: visit end: kick\n");
}

TEST_F(SysopLogTest, NodeIsTheProcessIdUntilSet) {
  // Zero clears the 3 from SetUp, which brings back the process id.
  SetLogNode(0);
  EXPECT_EQ(LogNode(), static_cast<int>(getpid()));
  SetLogNode(7);
  EXPECT_EQ(LogNode(), 7);
}

TEST_F(SysopLogTest, FatalIoErrorIsLoggedWithTheVisitEnd) {
  InstallDoorHooks();
  LogVisitStart("Tester", "pipe");
  // The fatal call runs in a child process, so this one survives its exit and can read the log the
  // child left in the same folder.
  EXPECT_EXIT(FatalIoError(13, "scores.dat"), ::testing::ExitedWithCode(13),
              "Fatal I/O error 13");
  std::string log = Read(kSysopLogFile);
  // The clock is the real one here, and the system's error text may vary, so both are matched by
  // pattern.
  std::regex expected(
      "[0-9-]+ [0-9:]+ node 3: visit start: Tester \\(pipe\\)\n"
      "[0-9-]+ [0-9:]+ node 3: Fatal I/O error 13[^\n]* on scores.dat\n"
      "[0-9-]+ [0-9:]+ node 3: visit end: fatal I/O error\n");
  EXPECT_TRUE(std::regex_match(log, expected)) << log;
}

// A log name that cannot take a line (a folder there, or a link someone
// planted to a file of the door's user): the lines are dropped, nothing is
// written into or through what holds the name, and the visit goes on, so
// its end is logged once the name is free again.
TEST_F(SysopLogTest, AnUnwritableLogNeverStopsTheGame) {
  enum Plant { kFolder, kLinkToAPrivateFile };
  for (Plant plant : {kFolder, kLinkToAPrivateFile}) {
    SCOPED_TRACE(plant == kFolder ? "a folder" : "a link");
    ResetVisitLog();
    clock_hook = FixedTime;
    ASSERT_EQ(ReplaceFile("private.txt", "the door user's own\n"), 0);
    if (plant == kFolder) {
      ASSERT_TRUE(std::filesystem::create_directory(kSysopLogFile));
    } else {
      ASSERT_EQ(symlink("private.txt", kSysopLogFile), 0);
    }
    LogEvent("nothing to see");
    LogVisitStart("Tester", "pipe");
    if (plant == kFolder) {
      EXPECT_TRUE(std::filesystem::is_empty(kSysopLogFile));
    } else {
      EXPECT_TRUE(std::filesystem::is_symlink(kSysopLogFile));
    }
    EXPECT_EQ(Read("private.txt"), "the door user's own\n");
    EXPECT_FALSE(FileExists(kSysopLogRolled));
    std::filesystem::remove(kSysopLogFile);
    LogVisitEnd("hang-up");
    EXPECT_EQ(Read(kSysopLogFile), "2026-12-22 09:05:03 node 3: visit end: hang-up\n");
    std::filesystem::remove(kSysopLogFile);
  }
}

}  // namespace
