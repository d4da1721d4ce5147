// The bounds of zeldata's reads: a source or an installed file bigger than
// its kind can be is refused by its size, having cost no more than the
// bound; one that is no file (a device, a FIFO) is refused without a read.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "door/game_text.h"
#include "platform/files.h"
#include "tests/temp_game_dir.h"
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

}  // namespace
