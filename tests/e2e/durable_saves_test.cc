// Saves that outlast a power cut, watched through strace on the real
// binary: every file put in place by a rename (the player file, the news
// and yesterday's news of the day's pass, its date stamp) and mail.dat
// when it is made have their folder flushed after it; a folder flush that
// fails ends the visit with the fatal report, never a save said done.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/harness_visit.h"
#include "tests/sanitizer_build.h"

namespace e2e {
namespace {

const char kStrace[] = "/usr/bin/strace";

bool StraceWorks() {
  std::string out;
  return access(kStrace, X_OK) == 0 &&
         RunCommand(std::string(kStrace) + " -o /dev/null true 2>&1", out) == 0;
}

// The door under strace, its calls that put files in place and flush them
// written to trace.PID, a file for each process (so that no call is split
// by another's); inject: strace's -e inject= rule, or "".
DoorOptions Traced(const std::string& trace, const std::string& inject) {
  DoorOptions options = CallerOptions("Tester", "@2026-12-23 10:00:00");
  options.wrapper = {kStrace, "-ff", "-o", trace, "-e",
                     "trace=openat,rename,renameat,renameat2,fsync,fdatasync"};
  if (!inject.empty()) {
    options.wrapper.push_back("-e");
    options.wrapper.push_back("inject=" + inject);
  }
  // The leak checker of a sanitized build refuses to run under ptrace and
  // ends the program with a failure at its exit; the rest of the address
  // sanitizer works as ever.
  if (kSanitizedBuild) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0");
  }
  return options;
}

// A game directory whose day's pass is due: yesterday's stamp and news, a
// known player, no mail.dat yet.
void DueForTheDaysPass(GameDir& dir) {
  dir.InstallShippedData();
  WriteMaintStamp(dir, 22, 12);
  dir.Write("zelvina.nws", "|15Yesterday's news\r\n");
  WritePlayers(dir, {{1, KnownPlayer("Tester", "Owl", 'M', 22, 12, 2026)}});
  std::filesystem::remove(dir.path() + "/mail.dat");
}

bool PlayVisit(Door& door) {
  return PlayUntil(door, "Running Maintenance....", {{"[Press Any Key]", " "}}) &&
         EnterAsKnownVirus(door);
}

struct Call {
  std::string pid, text;
};

// The calls of every process traced to trace.PID, a process's in their
// order; the files are removed.
std::vector<Call> ReadTrace(const std::string& trace) {
  std::vector<Call> calls;
  const std::filesystem::path base(trace);
  const std::string prefix = base.filename().string() + ".";
  for (const auto& entry : std::filesystem::directory_iterator(base.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) calls.push_back({name.substr(prefix.size()), line});
    std::filesystem::remove(entry.path());
  }
  return calls;
}

// Whether the folder "." is opened and flushed after calls[from] by the
// same process, before it puts another file in place.
bool FolderFlushedAfter(const std::vector<Call>& calls, size_t from) {
  static const std::regex open_folder(R"(^openat\(AT_FDCWD, "\.", .*O_DIRECTORY.*\) = (\d+))");
  std::string folder_fd;
  for (size_t i = from + 1; i < calls.size(); ++i) {
    if (calls[i].pid != calls[from].pid) continue;
    const std::string& text = calls[i].text;
    std::smatch m;
    if (std::regex_search(text, m, open_folder)) folder_fd = m[1];
    if (!folder_fd.empty() && text.rfind("fsync(" + folder_fd + ")", 0) == 0)
      return text.find("= 0") != std::string::npos;
    if (text.rfind("rename", 0) == 0) return false;
  }
  return false;
}

TEST(DurableSaves, EveryFilePutInPlaceHasItsFolderFlushedAfterIt) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  GameDir dir;
  DueForTheDaysPass(dir);
  const std::string trace = dir.path() + "-trace";
  {
    Door door(dir, Traced(trace, ""));
    ASSERT_TRUE(PlayVisit(door)) << VisibleText(door.Output());
    ASSERT_TRUE(QuitFromMainMenu(door)) << VisibleText(door.Output());
  }
  const std::vector<Call> calls = ReadTrace(trace);
  for (const char* name : {"maint.dat", "zelvina.old", "zelvina.nws", "scores.dat", "mail.dat"}) {
    SCOPED_TRACE(name);
    const std::regex put(std::string(R"(^rename(at2?)?\(.*")") + name +
                         R"("[,)].* = 0|^openat\(AT_FDCWD, ")" + name + R"(", .*O_CREAT.*\) = \d+)");
    size_t seen = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
      if (!std::regex_search(calls[i].text, put)) continue;
      ++seen;
      EXPECT_TRUE(FolderFlushedAfter(calls, i)) << calls[i].text;
      if (std::string(name) == "mail.dat") break;  // made once; later opens append
    }
    EXPECT_GT(seen, 0u) << "never put in place";
  }
}

// The second flush of a visit is the folder's after its first replace
// (mail.dat is there, so none is made first), and it fails. The player
// file's: the visit ends at once with the fatal report (exit code 5, EIO),
// so the caller is never told of a save a power cut could take back.
// Yesterday's news in the day's pass: the news stays as it is (today's
// is not begun over it) and the sysop log says why; the visit goes on.
TEST(DurableSaves, AFolderFlushThatFailsIsNeverTakenForASave) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  struct Case {
    const char* what;
    bool pass_due;
    int exit_code;
    std::string local, log;  // a line the local console or the log holds
  } cases[] = {
      {"player file", false, EIO, "Fatal I/O error 5 (Input/output error) on scores.dat", ""},
      {"news rollover", true, 0, "",
       "news not rolled over: zelvina.old cannot be written: error 5 (Input/output error)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameDir dir;
    DueForTheDaysPass(dir);
    if (!c.pass_due) WriteMaintStamp(dir, 23, 12);
    dir.Write("mail.dat", "");
    const std::string trace = dir.path() + "-trace";
    Door door(dir, Traced(trace, "fsync:error=EIO:when=2"));
    bool menu = c.pass_due ? PlayVisit(door) : EnterAsKnownVirus(door);
    if (menu) QuitFromMainMenu(door);
    door.Hangup();
    EXPECT_EQ(door.WaitExit(ScaledMs(10000)), c.exit_code) << VisibleText(door.Output());
    const std::vector<Call> calls = ReadTrace(trace);
    // The failed flush was a folder's.
    size_t injected = 0;
    while (injected < calls.size() && calls[injected].text.find("(INJECTED)") == std::string::npos)
      ++injected;
    ASSERT_LT(injected, calls.size());
    ASSERT_GT(injected, 0u);
    EXPECT_NE(calls[injected - 1].text.find("O_DIRECTORY"), std::string::npos)
        << calls[injected - 1].text;
    if (!c.local.empty()) {
      EXPECT_NE(door.LocalOutput().find(c.local), std::string::npos) << door.LocalOutput();
    }
    if (!c.log.empty()) {
      EXPECT_NE(dir.Read("zelvina.log").find(c.log), std::string::npos) << dir.Read("zelvina.log");
      EXPECT_EQ(dir.Read("zelvina.nws"), "|15Yesterday's news\r\n");
    }
  }
}

}  // namespace
}  // namespace e2e
