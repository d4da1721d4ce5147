// Game text files read bounded: a file past the limit is read that far and
// said once; one that cannot be read says why; a missing one says nothing.
#include "door/game_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "door/door.h"
#include "door/sysop_log.h"
#include "door/test_port.h"
#include "platform/files.h"
#include "tests/temp_game_dir.h"

namespace {

class GameTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallPortForTest(&port_);
    ResetGameTextNotes();
  }
  void TearDown() override {
    UninstallPortForTest();
    ResetGameTextNotes();
  }
  static std::string Log() {
    std::string log;
    ReadWholeFile(kSysopLogFile, log);
    return log;
  }
  TempGameDir game_dir_{TempGameDir::kEnter, "text"};
  MemoryPort port_;
};

TEST_F(GameTextTest, ReadsUpToTheLimitAndSaysOnceWhatIsWrong) {
  const int64_t huge = int64_t{256} << 20;
  ASSERT_EQ(ReplaceFile("small.doc", "a few lines\r\n"), 0);
  ASSERT_EQ(ReplaceFile("exact.doc", std::string(kGameTextLimit, 'x')), 0);
  ASSERT_EQ(ReplaceFile("huge.doc", "start"), 0);
  ASSERT_EQ(truncate("huge.doc", huge), 0);  // sparse: costs no disk
  ASSERT_TRUE(std::filesystem::create_directory("dir.doc"));
  struct Case {
    const char* name;
    bool read;
    size_t size;      // of what is read
    int error;        // errno when not read
    std::string said; // the line on the console and in the log; "" none
  };
  const Case cases[] = {
      {"small.doc", true, 13, 0, ""},
      {"exact.doc", true, kGameTextLimit, 0, ""},
      {"huge.doc", true, kGameTextLimit, 0,
       "bad game file: huge.doc holds 268435456 bytes; only its first 1048576 are read"},
      {"dir.doc", false, 0, EISDIR,
       "bad game file: dir.doc cannot be read: error 21 (Is a directory)"},
      {"missing.doc", false, 0, ENOENT, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string before = Log();
    for (int visit_read = 0; visit_read < 2; ++visit_read) {
      std::string text;
      errno = 0;
      EXPECT_EQ(ReadGameText(c.name, text), c.read);
      EXPECT_EQ(text.size(), c.size);
      if (!c.read) {
        EXPECT_EQ(errno, c.error);
      }
    }
    std::string said = Log().substr(before.size());
    if (c.said.empty()) {
      EXPECT_EQ(said, "");
    } else {
      // Twice read, once said.
      EXPECT_NE(said.find(": " + c.said + "\n"), std::string::npos) << said;
      EXPECT_EQ(said.find(c.said), said.rfind(c.said)) << said;
    }
  }
  EXPECT_EQ(GameTextCutLine("huge.doc", huge), cases[2].said);
  EXPECT_EQ(GameTextUnreadableLine("dir.doc", EISDIR), cases[3].said);
}

// A 256 MB instructions file sends its first megabyte and no more.
TEST_F(GameTextTest, AHugeScreenSendsAtMostTheLimit) {
  ASSERT_EQ(ReplaceFile("instruct.doc", "Welcome\r\n"), 0);
  ASSERT_EQ(truncate("instruct.doc", int64_t{256} << 20), 0);
  caller.page_length = 0;
  port_.output.clear();
  DisplayFile("instruct.doc", true);
  FlushOutput();
  EXPECT_EQ(port_.output.size(), kGameTextLimit);
  EXPECT_EQ(port_.output.substr(0, 9), "Welcome\r\n");
}

}  // namespace
