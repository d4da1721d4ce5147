// The bounds of zeldata's reads: a source or an installed file bigger than
// its kind can be is refused by its size, having cost no more than the
// bound; one that is no file (a device, a FIFO) is refused without a read.
// Its writes: a destination that is no regular file is never replaced.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "door/game_text.h"
#include "platform/files.h"
#include "tests/temp_game_dir.h"
#include "tests/tools/tools_fixture.h"
#include "tools/data_dir.h"
#include "tools/data_files.h"

namespace {

// A file of size bytes that takes no room on disk (all zero bytes).
void WriteSparse(const TempGameDir& dir, const std::string& name, int64_t size) {
  dir.Write(name, "");
  ASSERT_EQ(truncate(dir.File(name).c_str(), size), 0);
}

struct BoundCase {
  const char* source;
  const char* installed;
  DataKind kind;
};
const BoundCase kKinds[] = {
    {"level3.toml", "level3.dat", DataKind::kLevel},
    {"riddles.toml", "riddles.dat", DataKind::kRiddles},
    {"laugh.toml", "laugh.dat", DataKind::kLaugh},
    {"instruct.txt", "instruct.doc", DataKind::kInstructions},
    {"zel-scr.1.txt", "zel-scr.1", DataKind::kTextSections},
};

TEST(DataFileBounds, EachKindHasTheBoundOfWhatTheGameUses) {
  EXPECT_EQ(InstalledByteLimit(DataKind::kLevel), 65536u * 776u);  // record 0 and 65,535 targets
  EXPECT_EQ(InstalledByteLimit(DataKind::kRiddles), 255u * 912u);  // record 0 and 254 riddles
  for (DataKind text : {DataKind::kLaugh, DataKind::kInstructions, DataKind::kTextSections}) {
    EXPECT_EQ(InstalledByteLimit(text), kGameTextLimit);
  }
  EXPECT_EQ(SourceByteLimit(DataKind::kLevel), 16u << 20);
}

// One byte over the bound is refused with the file's size, and no more
// than the bound is read of it; a file of just the bound is read (and then
// refused, if at all, for what it holds).
TEST(DataFileBounds, AFileOverItsKindsBoundIsRefusedBySizeAndNotReadPastIt) {
  for (const BoundCase& c : kKinds) {
    for (bool source : {true, false}) {
      const std::string name = source ? c.source : c.installed;
      const size_t limit = source ? SourceByteLimit(c.kind) : InstalledByteLimit(c.kind);
      SCOPED_TRACE(name);
      TempGameDir dir(TempGameDir::kEnter);
      WriteSparse(dir, name, static_cast<int64_t>(limit) + 1);
      std::string message, decompiled;
      const uint64_t before = file_bytes_read;
      bool done = source ? CompileOneFile(name, "out", message)
                         : DecompileOneFile(name, decompiled, message);
      EXPECT_FALSE(done);
      EXPECT_LE(file_bytes_read - before, limit + 1);
      EXPECT_EQ(message, name + ": holds " + std::to_string(limit + 1) + " bytes, more than " +
                             (source ? "a source of its kind may hold" : "the game reads of it") +
                             " (at most " + std::to_string(limit) + ")");
      EXPECT_FALSE(dir.Exists("out"));

      ASSERT_EQ(truncate(name.c_str(), static_cast<int64_t>(limit)), 0);
      message.clear();
      source ? CompileOneFile(name, "out", message) : DecompileOneFile(name, decompiled, message);
      EXPECT_EQ(message.find("more than"), std::string::npos) << message;
    }
  }
}

// laugh.toml (or any data file) that leads to a device or is a FIFO: a
// clear refusal at once, never a read of /dev/zero until memory is gone,
// never a wait for a writer.
TEST(DataFileBounds, ADeviceOrAFifoInPlaceOfADataFileIsRefusedAtOnce) {
  for (const BoundCase& c : kKinds) {
    for (bool source : {true, false}) {
      for (bool fifo : {false, true}) {
        const std::string name = source ? c.source : c.installed;
        SCOPED_TRACE(name + (fifo ? " FIFO" : " -> /dev/zero"));
        TempGameDir dir(TempGameDir::kEnter);
        ASSERT_EQ(fifo ? mkfifo(name.c_str(), 0600) : symlink("/dev/zero", name.c_str()), 0);
        std::string message, decompiled;
        bool done = source ? CompileOneFile(name, "out", message)
                           : DecompileOneFile(name, decompiled, message);
        EXPECT_FALSE(done);
        EXPECT_EQ(message, name + ": cannot read: Not a regular file");
        EXPECT_FALSE(dir.Exists("out"));
      }
    }
  }
}

// A whole directory is read with the same bounds: the one oversized source
// is named, nothing is written.
TEST(DataFileBounds, ADirectoryWithAnOversizedSourceWritesNothing) {
  TempGameDir sources, out;
  WriteSparse(sources, "laugh.toml", static_cast<int64_t>(SourceByteLimit(DataKind::kLaugh)) + 1);
  std::vector<std::string> messages;
  EXPECT_FALSE(CompileDirectory(sources.path(), out.path(), messages));
  bool named = false;
  for (const std::string& m : messages) named = named || m.find("laugh.toml: holds ") != std::string::npos;
  EXPECT_TRUE(named);
  EXPECT_FALSE(out.Exists("laugh.dat"));
}

// --- Destinations ---

// What stands at the destination's name before a write.
enum class Dest { kFifo, kLinkToFifo, kDirectory, kSocket, kLinkToNothing, kLinkLoop };
struct DestCase {
  Dest dest;
  const char* label;
  const char* refusal;  // what the message says after "NAME: cannot write: "
};
const DestCase kRefused[] = {
    {Dest::kFifo, "FIFO", "a FIFO, not a regular file; nothing written"},
    {Dest::kLinkToFifo, "link to a FIFO", "leads to @/fifo, a FIFO, not a regular file; nothing written"},
    {Dest::kDirectory, "directory", "a directory, not a regular file; nothing written"},
    {Dest::kSocket, "socket", "a socket, not a regular file; nothing written"},
    {Dest::kLinkToNothing, "link to nothing",
     "a link that leads to no file (No such file or directory); nothing written"},
    {Dest::kLinkLoop, "link loop",
     "a link that leads to no file (Too many levels of symbolic links); nothing written"},
};

// Puts the case's odd thing at dir/name (a FIFO it needs at dir/fifo).
void Plant(const TempGameDir& dir, const std::string& name, Dest dest) {
  const std::string path = dir.File(name);
  switch (dest) {
    case Dest::kFifo: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
    case Dest::kLinkToFifo:
      ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
      ASSERT_EQ(symlink(dir.File("fifo").c_str(), path.c_str()), 0);
      break;
    case Dest::kDirectory: ASSERT_EQ(mkdir(path.c_str(), 0700), 0); break;
    case Dest::kSocket: {
      int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      ASSERT_GE(fd, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      ASSERT_LT(path.size(), sizeof address.sun_path);
      std::strcpy(address.sun_path, path.c_str());
      ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
      close(fd);
      break;
    }
    case Dest::kLinkToNothing: ASSERT_EQ(symlink("missing", path.c_str()), 0); break;
    case Dest::kLinkLoop: ASSERT_EQ(symlink(name.c_str(), path.c_str()), 0); break;
  }
}

// The kind of what is at path now, without following a link.
mode_t KindAt(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

std::string ExpectedRefusal(const TempGameDir& dir, const std::string& path, const DestCase& c) {
  std::string refusal = c.refusal;
  size_t at = refusal.find('@');
  if (at != std::string::npos) {
    char* real = realpath(dir.path().c_str(), nullptr);
    refusal.replace(at, 1, real);
    free(real);
  }
  return path + ": cannot write: " + refusal;
}

// Run as root, `zeldata compile x.toml /dev/null` once put a regular file
// in place of the device. Every way zeldata writes a named file refuses a
// destination that is no regular file, names what it is, and leaves it and
// everything else as it was.
TEST(DataOutputs, ADestinationThatIsNoRegularFileIsRefusedAndLeftAsItWas) {
  const std::string level = tools_test::DataDir() + "/level3.toml";
  for (const DestCase& c : kRefused) {
    SCOPED_TRACE(c.label);
    {  // one source compiled, and one installed file decompiled, to the name
      TempGameDir dir;
      Plant(dir, "out", c.dest);
      const mode_t before = KindAt(dir.File("out"));
      std::string message;
      EXPECT_FALSE(CompileOneFile(level, dir.File("out"), message));
      EXPECT_EQ(message, ExpectedRefusal(dir, dir.File("out"), c));
      message.clear();
      EXPECT_FALSE(WriteOutputFile(dir.File("out"), "source text\n", message));
      EXPECT_EQ(message, ExpectedRefusal(dir, dir.File("out"), c));
      EXPECT_EQ(KindAt(dir.File("out")), before);
      if (c.dest == Dest::kLinkToFifo) {
        EXPECT_EQ(KindAt(dir.File("fifo")), S_IFIFO);
      }
    }
    {  // a whole directory: one odd destination, and none of the others is written
      TempGameDir out;
      Plant(out, "riddles.dat", c.dest);
      std::vector<std::string> messages;
      EXPECT_FALSE(CompileDirectory(tools_test::DataDir(), out.path(), messages));
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0], ExpectedRefusal(out, out.File("riddles.dat"), c));
      EXPECT_FALSE(out.Exists("level1.dat"));
      EXPECT_FALSE(out.Exists("zel-scr.1"));

      TempGameDir sources;
      Plant(sources, "laugh.toml", c.dest);
      messages.clear();
      ASSERT_TRUE(CompileDirectory(tools_test::DataDir(), sources.path() + "/game", messages));
      messages.clear();
      EXPECT_FALSE(DecompileDirectory(sources.path() + "/game", sources.path(), true, messages));
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0], ExpectedRefusal(sources, sources.File("laugh.toml"), c));
      EXPECT_FALSE(sources.Exists("level1.toml"));
      EXPECT_FALSE(sources.Exists("riddles.toml"));
    }
  }
}

// A link the sysop names as the output leads to the file meant: that file
// gets the new bytes and the link stays a link.
TEST(DataOutputs, ALinkToARegularFileIsWrittenThrough) {
  TempGameDir dir;
  dir.Write("real/level3.dat", "old");
  ASSERT_EQ(symlink("real/level3.dat", dir.File("out").c_str()), 0);
  std::string message;
  ASSERT_TRUE(CompileOneFile(tools_test::DataDir() + "/level3.toml", dir.File("out"), message))
      << message;
  EXPECT_EQ(KindAt(dir.File("out")), S_IFLNK);
  EXPECT_GT(dir.Read("real/level3.dat").size(), 776u);

  // A plain regular file, or none, is written as ever.
  ASSERT_TRUE(WriteOutputFile(dir.File("out"), "text\n", message)) << message;
  EXPECT_EQ(dir.Read("real/level3.dat"), "text\n");
  ASSERT_TRUE(WriteOutputFile(dir.File("new"), "new\n", message)) << message;
  EXPECT_EQ(dir.Read("new"), "new\n");
}

}  // namespace
