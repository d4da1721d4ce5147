#include "platform/files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "tests/sanitizer_build.h"
#include "tests/temp_game_dir.h"

namespace {

class FilesTest : public ::testing::Test {
 protected:
  TempGameDir game_dir_{TempGameDir::kEnter, "files"};
};

TEST_F(FilesTest, ReplaceLeavesOnlyTheNewFile) {
  ASSERT_EQ(ReplaceFile("a.dat", "first"), 0);
  ASSERT_EQ(ReplaceFile("a.dat", "second"), 0);
  std::string got;
  ASSERT_TRUE(ReadWholeFile("a.dat", got));
  EXPECT_EQ(got, "second");
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(".")) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);  // no temporary left behind
}

TEST_F(FilesTest, AppendCreatesAndAppends) {
  ASSERT_EQ(AppendToFile("n.txt", "one\r\n"), 0);
  ASSERT_EQ(AppendToFile("n.txt", "two\r\n"), 0);
  std::string got;
  ASSERT_TRUE(ReadWholeFile("n.txt", got));
  EXPECT_EQ(got, "one\r\ntwo\r\n");
}

// Write calls made through file_write_hook by the current case.
int write_calls = 0;

// A disk that fills up during an append: the bytes that went in are cut
// off again, so the file holds only whole appends.
TEST_F(FilesTest, AnAppendThatCannotBeWrittenWholeLeavesTheFileAsItWas) {
  struct Case {
    const char* name;
    ssize_t (*write)(int, const void*, size_t);
    int error;
    const char* stored;
  } cases[] = {
      {"full at once",
       [](int, const void*, size_t) -> ssize_t {
         errno = ENOSPC;
         return -1;
       },
       ENOSPC, "one\r\n"},
      {"half, then full",
       [](int fd, const void* data, size_t size) -> ssize_t {
         if (++write_calls == 1) return ::write(fd, data, size / 2);
         errno = ENOSPC;
         return -1;
       },
       ENOSPC, "one\r\n"},
      // Another writer appending without the lock: its bytes are never cut.
      {"half, another writer's line, then full",
       [](int fd, const void* data, size_t size) -> ssize_t {
         if (++write_calls == 1) {
           ssize_t n = ::write(fd, data, size / 2);
           int other = ::open("n.txt", O_WRONLY | O_APPEND);
           ::write(other, "other\r\n", 7);
           ::close(other);
           return n;
         }
         errno = ENOSPC;
         return -1;
       },
       ENOSPC, "one\r\ntwo andother\r\n"},
      {"interrupted, then whole",
       [](int fd, const void* data, size_t size) -> ssize_t {
         if (++write_calls == 1) {
           errno = EINTR;
           return -1;
         }
         return ::write(fd, data, size);
       },
       0, "one\r\ntwo and more\r\n"},
  };
  auto real_write = file_write_hook;
  for (const Case& c : cases) {
    ASSERT_EQ(ReplaceFile("n.txt", "one\r\n"), 0);
    write_calls = 0;
    file_write_hook = c.write;
    int error = AppendToFile("n.txt", "two and more\r\n");
    file_write_hook = real_write;
    EXPECT_EQ(error, c.error) << c.name;
    std::string got;
    ASSERT_TRUE(ReadWholeFile("n.txt", got));
    EXPECT_EQ(got, c.stored) << c.name;
  }
}

TEST_F(FilesTest, BytesReadAreCounted) {
  ASSERT_EQ(ReplaceFile("c.dat", std::string(1000, 'x')), 0);
  uint64_t before = file_bytes_read;
  std::string whole;
  char part[300];
  ASSERT_TRUE(ReadWholeFile("c.dat", whole));
  EXPECT_EQ(ReadAt("c.dat", 900, part, sizeof part), 100);
  EXPECT_EQ(file_bytes_read - before, 1100u);
}

TEST_F(FilesTest, ReadAtIsShortAtTheEndAndMissingIsMinusOne) {
  ASSERT_EQ(WriteAt("r.dat", 4, "xy"), 0);
  char buf[10];
  EXPECT_EQ(ReadAt("r.dat", 3, buf, 10), 3);
  EXPECT_EQ(ReadAt("missing.dat", 0, buf, 10), -1);
  EXPECT_EQ(FileSize("r.dat"), 6);
  EXPECT_EQ(FileSize("missing.dat"), -1);
}

// A read of a file's head never takes more than asked, whatever the file
// holds (a sparse 2 GB file costs no disk), and says how big it is.
TEST_F(FilesTest, AHeadReadStopsAtItsLimitAndGivesTheWholeSize) {
  ASSERT_EQ(ReplaceFile("small.dat", "0123456789"), 0);
  ASSERT_EQ(ReplaceFile("huge.dat", "head"), 0);
  ASSERT_EQ(truncate("huge.dat", int64_t{2} << 30), 0);
  struct Case {
    const char* name;
    size_t limit;
    std::string bytes;
    int64_t size;
  };
  const Case cases[] = {
      {"small.dat", 100, "0123456789", 10},
      {"small.dat", 10, "0123456789", 10},
      {"small.dat", 4, "0123", 10},
      {"small.dat", 0, "", 10},
      {"huge.dat", 6, std::string("head\0\0", 6), int64_t{2} << 30},
  };
  for (const Case& c : cases) {
    std::string got = "old contents";
    int64_t size = -1;
    uint64_t before = file_bytes_read;
    ASSERT_TRUE(ReadFileHead(c.name, c.limit, got, &size)) << c.name << " " << c.limit;
    EXPECT_EQ(got, c.bytes) << c.name << " " << c.limit;
    EXPECT_EQ(size, c.size) << c.name << " " << c.limit;
    EXPECT_EQ(file_bytes_read - before, c.bytes.size()) << c.name << " " << c.limit;
  }
}

// A directory in place of a file opens for reading; every read says why it
// cannot be used, as a missing file does.
TEST_F(FilesTest, ADirectoryOrAMissingFileCannotBeReadAndSaysWhy) {
  ASSERT_TRUE(std::filesystem::create_directory("scores.dat"));
  struct Case {
    const char* name;
    int error;
  };
  for (const Case& c : {Case{"scores.dat", EISDIR}, Case{"missing.dat", ENOENT}}) {
    std::string got;
    errno = 0;
    EXPECT_FALSE(ReadFileHead(c.name, 100, got)) << c.name;
    EXPECT_EQ(errno, c.error) << c.name;
    errno = 0;
    EXPECT_FALSE(ReadWholeFile(c.name, got)) << c.name;
    EXPECT_EQ(errno, c.error) << c.name;
    char buf[10];
    errno = 0;
    EXPECT_EQ(ReadAt(c.name, 0, buf, sizeof buf), -1) << c.name;
    EXPECT_EQ(errno, c.error) << c.name;
  }
}

TEST_F(FilesTest, LocksNestWithinOneProcessAndExcludeOthers) {
  {
    FileLock outer("s.dat");
    FileLock inner("s.dat");  // would deadlock if locks did not nest
    pid_t child = fork();
    if (child == 0) {
      // The child must not get the lock while the parent holds it.
      int fd = open("s.dat.lck", O_RDWR);
      _exit(flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  int fd = open("s.dat.lck", O_RDWR);
  EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  close(fd);
}

TEST_F(FilesTest, AClosedStandardErrorIsNotTakenByAGameFile) {
  pid_t child = fork();
  if (child == 0) {
    int closed_in = ::close(0);  // the lowest free descriptor would be 0
    ::close(2);
    KeepStandardErrorOpen();
    int fd = ::open("g.dat", O_WRONLY | O_CREAT, 0644);
    bool stderr_open = ::fcntl(2, F_GETFD) != -1;
    bool stdin_closed = ::fcntl(0, F_GETFD) == -1 || fd == 0;
    _exit(closed_in == 0 && stderr_open && fd != 2 && stdin_closed ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The temporary files of saves that never finished go; those of saves
// that may still be running, and anything not named like one, stay.
TEST_F(FilesTest, StaleTemporaryFilesOfGoneProcessesAreRemoved) {
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  int wake[2];
  ASSERT_EQ(pipe(wake), 0);
  pid_t running = fork();
  if (running == 0) {
    close(wake[1]);
    char c;
    read(wake[0], &c, 1);  // runs until the test closes its end
    _exit(0);
  }
  close(wake[0]);
  const std::string removed[] = {TempFileName("scores.dat", gone),
                                 TempFileName("zelvina.nws", gone)};
  // What no save leaves by such a name goes whatever number it carries.
  ASSERT_EQ(symlink("/etc/passwd", TempFileName("slime.dat", running).c_str()), 0);
  ASSERT_EQ(mkfifo(TempFileName("mail.dat", running).c_str(), 0600), 0);
  const std::string kept[] = {TempFileName("scores.dat", running),
                              TempFileName("mail.dat", getpid()), "notes.tmpfile", "a.tmp",
                              "b.tmp12x", "scores.dat"};
  for (const std::string& name : removed) ASSERT_EQ(ReplaceFile(name, "half a save"), 0);
  for (const std::string& name : kept) ASSERT_EQ(ReplaceFile(name, "keep"), 0);
  std::filesystem::create_directory(TempFileName("dir", gone));
  std::filesystem::create_directory("bulletins");
  ASSERT_EQ(ReplaceFile(TempFileName("bulletins/news.ans", gone), "half"), 0);
  ASSERT_EQ(ReplaceFile("bulletins/news.ans", "whole"), 0);
  EXPECT_EQ(RemoveStaleTempFiles("bulletins"), 1);
  EXPECT_FALSE(std::filesystem::exists(TempFileName("bulletins/news.ans", gone)));
  EXPECT_TRUE(std::filesystem::exists("bulletins/news.ans"));
  EXPECT_EQ(RemoveStaleTempFiles("no such folder"), 0);
  EXPECT_EQ(RemoveStaleTempFiles(), 4);
  for (const std::string& name : removed) EXPECT_FALSE(std::filesystem::exists(name)) << name;
  for (const char* name : {"slime.dat", "mail.dat"})
    EXPECT_FALSE(std::filesystem::is_symlink(TempFileName(name, running)) ||
                 std::filesystem::exists(TempFileName(name, running)))
        << name;
  for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(name)) << name;
  EXPECT_TRUE(std::filesystem::is_directory(TempFileName("dir", gone)));
  close(wake[1]);
  waitpid(running, nullptr, 0);
}

// Another user of a group-writable game directory plants a name where the
// next save's temporary file goes: a link to a private file of the door's
// user, a FIFO, a file of their own. The save removes it and writes a new
// file; nothing outside the game directory changes.
TEST_F(FilesTest, APlantedTemporaryNameIsRemovedNeverWrittenThrough) {
  const std::string outside = game_dir_.path() + "-private";
  ASSERT_EQ(ReplaceFile(outside, "private"), 0);
  const std::string temp = TempFileName("scores.dat", getpid());
  struct Case {
    const char* name;
    int (*plant)(const std::string& temp, const std::string& outside);
  } cases[] = {
      {"link to a private file",
       [](const std::string& t, const std::string& o) { return symlink(o.c_str(), t.c_str()); }},
      {"link to nowhere",
       [](const std::string& t, const std::string& o) {
         return symlink((o + "-new").c_str(), t.c_str());
       }},
      {"FIFO", [](const std::string& t, const std::string&) { return mkfifo(t.c_str(), 0666); }},
      {"file", [](const std::string& t, const std::string&) {
         return ReplaceFile(t, "planted");
       }},
  };
  for (const Case& c : cases) {
    for (auto replace : {ReplaceFile, ReplaceFileUnflushed}) {
      ASSERT_EQ(c.plant(temp, outside), 0) << c.name;
      ASSERT_EQ(replace("scores.dat", "the save"), 0) << c.name;
      std::string got;
      ASSERT_TRUE(ReadWholeFile("scores.dat", got)) << c.name;
      EXPECT_EQ(got, "the save") << c.name;
      EXPECT_FALSE(std::filesystem::is_symlink("scores.dat")) << c.name;
      ASSERT_TRUE(ReadWholeFile(outside, got));
      EXPECT_EQ(got, "private") << c.name;
      EXPECT_FALSE(std::filesystem::exists(outside + "-new")) << c.name;
      EXPECT_FALSE(std::filesystem::is_symlink(temp)) << c.name;
    }
  }
  std::filesystem::remove(outside);
}

// Appends and writes in place never go through a link in the file's place.
TEST_F(FilesTest, AppendsAndWritesInPlaceRefuseALink) {
  const std::string outside = game_dir_.path() + "-private";
  ASSERT_EQ(ReplaceFile(outside, "private"), 0);
  ASSERT_EQ(symlink(outside.c_str(), "zelvina.log"), 0);
  EXPECT_EQ(AppendToFile("zelvina.log", "line\r\n"), ELOOP);
  EXPECT_EQ(WriteAt("zelvina.log", 0, "x"), ELOOP);
  std::string got;
  ASSERT_TRUE(ReadWholeFile(outside, got));
  EXPECT_EQ(got, "private");
  std::filesystem::remove(outside);
}

// Every flush of a replace, in order: whether it was of a directory, and
// whether the new file had its name by then.
struct Sync {
  bool directory;
  bool renamed;
};
std::vector<Sync> syncs;
int sync_error = 0;  // the error a directory's flush fails with (0: none)

int WatchSync(int fd) {
  struct stat st;
  fstat(fd, &st);
  std::string got;
  syncs.push_back({S_ISDIR(st.st_mode), ReadWholeFile("sub/a.dat", got) && got == "new"});
  if (S_ISDIR(st.st_mode) && sync_error != 0) {
    errno = sync_error;
    return -1;
  }
  return fsync(fd);
}

// A power cut right after a replace must find the new file: the file is
// flushed before its rename, and its directory after it. The unflushed
// replace of the bulletins waits for neither; a failed directory flush is
// the replace's error.
TEST_F(FilesTest, AReplaceFlushesTheFileThenItsDirectory) {
  ASSERT_TRUE(std::filesystem::create_directory("sub"));
  auto real_sync = file_sync_hook;
  file_sync_hook = WatchSync;
  struct Case {
    const char* name;
    int (*replace)(const std::string&, std::string_view);
    int fail_with;
    int error;
    std::vector<std::pair<bool, bool>> flushes;  // directory, renamed
  } cases[] = {
      {"flushed", ReplaceFile, 0, 0, {{false, false}, {true, true}}},
      {"directory flush fails", ReplaceFile, EIO, EIO, {{false, false}, {true, true}}},
      {"unflushed", ReplaceFileUnflushed, 0, 0, {}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(ReplaceFileUnflushed("sub/a.dat", "old"), 0);
    syncs.clear();
    sync_error = c.fail_with;
    EXPECT_EQ(c.replace("sub/a.dat", "new"), c.error) << c.name;
    std::vector<std::pair<bool, bool>> seen;
    for (const Sync& s : syncs) seen.emplace_back(s.directory, s.renamed);
    EXPECT_EQ(seen, c.flushes) << c.name;
  }
  file_sync_hook = real_sync;
  sync_error = 0;
  syncs.clear();
  file_sync_hook = WatchSync;
  ASSERT_EQ(ReplaceFile("top.dat", "x"), 0);  // the current directory
  file_sync_hook = real_sync;
  ASSERT_EQ(syncs.size(), 2u);
  EXPECT_TRUE(syncs[1].directory);
}

// A game file that is there but no regular file, or that cannot be
// reached, is refused at once with its reason: never a wait in open() or
// read() (a FIFO without a writer), never taken for a missing file.
TEST_F(FilesTest, OddAndUnreachableGameFilesAreRefusedWithoutBlocking) {
  ASSERT_EQ(mkfifo("fifo.dat", 0600), 0);
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", "socket.dat");
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(symlink("/dev/zero", "device.dat"), 0);
  ASSERT_EQ(symlink("loop.dat", "loop.dat"), 0);
  struct Case {
    const char* name;
    int error;
  } cases[] = {
      {"fifo.dat", kNotRegularFile},
      {"socket.dat", kNotRegularFile},
      {"device.dat", kNotRegularFile},
      {"loop.dat", ELOOP},
  };
  for (const Case& c : cases) {
    std::string got;
    errno = 0;
    EXPECT_FALSE(ReadFileHead(c.name, 100, got)) << c.name;
    EXPECT_EQ(errno, c.error) << c.name;
    char buf[10];
    errno = 0;
    EXPECT_EQ(ReadAt(c.name, 0, buf, sizeof buf), -1) << c.name;
    EXPECT_EQ(errno, c.error) << c.name;
    // Writes refuse a link whatever it points at.
    int write_error = std::filesystem::is_symlink(c.name) ? ELOOP : c.error;
    EXPECT_EQ(AppendToFile(c.name, "x"), write_error) << c.name;
    EXPECT_EQ(WriteAt(c.name, 0, "x"), write_error) << c.name;
  }
  EXPECT_EXIT(FileSize("loop.dat"), ::testing::ExitedWithCode(ELOOP),
              "Fatal I/O error 40 \\(Too many levels of symbolic links\\) on loop\\.dat");
  EXPECT_EQ(FileSize("fifo.dat"), 0);  // there; its reads say what it is
  close(sock);
}

TEST(FatalIoErrorReport, NamesTheNumberTheReasonAndTheFile) {
  EXPECT_EQ(FatalIoErrorText(13, "scores.dat"),
            "Fatal I/O error 13 (Permission denied) on scores.dat");
  EXPECT_EQ(FatalIoErrorText(kNotRegularFile, "mail.dat"),
            "Fatal I/O error " + std::to_string(kNotRegularFile) +
                " (Not a regular file) on mail.dat");
  EXPECT_EXIT(FatalIoError(28, "mail.dat"), ::testing::ExitedWithCode(28),
              "Fatal I/O error 28 \\(No space left on device\\) on mail\\.dat");
  // A number no exit code can carry becomes 5, the reason with it.
  EXPECT_EXIT(FatalIoError(1000, "x.dat"), ::testing::ExitedWithCode(5),
              "Fatal I/O error 5 \\(Input/output error\\) on x\\.dat");
}

// Memory that runs out ends the program as a fatal I/O error does: the
// cleanup first (the door restores the terminal there), then the report,
// exit code 12, never an abort.
bool cleaned_up = false;
void NoteCleanup() { cleaned_up = true; }
void ReportAfterCleanup(const std::string& line) {
  std::fprintf(stderr, "%s%s\n", cleaned_up ? "after cleanup: " : "", line.c_str());
}

TEST(FatalOutOfMemory, AFailedAllocationEndsThroughTheFatalPath) {
  if (kSanitizedBuild) GTEST_SKIP() << "the address sanitizer's allocator reports it itself";
  EXPECT_EXIT(
      {
        fatal_cleanup_hook = NoteCleanup;
        fatal_report_hook = ReportAfterCleanup;
        EndProgramWhenOutOfMemory();
        // Far more than any machine has: malloc fails at once.
        void* never = ::operator new(size_t{1} << 50);
        std::fprintf(stderr, "allocated %p\n", never);
        std::exit(0);
      },
      ::testing::ExitedWithCode(12), "after cleanup: Fatal error 12 \\(Cannot allocate memory\\)");
}

}  // namespace
