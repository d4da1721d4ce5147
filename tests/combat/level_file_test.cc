#include "combat/level_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tests/combat/combat_fixture.h"

namespace {

using combat_test::MakeTarget;

class LevelFiles : public combat_test::Visit {};

TEST_F(LevelFiles, CountsWholeTargetsAfterRecordZero) {
  EXPECT_EQ(CountTargets(3), -1) << "missing file";
  ReplaceFile("level3.dat", "");
  EXPECT_EQ(CountTargets(3), 0) << "empty file";
  Target zero = MakeTarget("unused", 0, 0);
  ReplaceFile("level3.dat", EncodeTarget(zero));
  EXPECT_EQ(CountTargets(3), 0) << "only record 0";
  std::string file;
  for (int i = 0; i < 3; ++i) {
    // The bytes value is ten times the record number, so reading back 20 shows that record 2 was
    // fetched and not a neighbour.
    Target t = MakeTarget("T" + std::to_string(i), 10 * i, 0);
    file += EncodeTarget(t);
  }
  file += std::string(500, 'x');  // a cut-off fourth record
  ReplaceFile("level3.dat", file);
  EXPECT_EQ(CountTargets(3), 2);

  Target got;
  ASSERT_TRUE(ReadTarget(3, 2, got));
  EXPECT_EQ(got.name.Get(), "T2");
  EXPECT_EQ(got.bytes, 20);
  EXPECT_FALSE(ReadTarget(3, 3, got)) << "the partial record is not read";
  EXPECT_FALSE(ReadTarget(3, -1, got));
  EXPECT_FALSE(ReadTarget(4, 1, got)) << "missing file";
}

TEST_F(LevelFiles, DamagedLengthBytesStayInsideTheirFields) {
  Target t = MakeTarget("", 5, 0);
  // 255 is the largest length one byte can state, so the name fills its field to the end.
  t.name.Set(std::string(255, 'N'));
  t.defeat_line.length = 0;
  std::string file = EncodeTarget(t) + EncodeTarget(t);
  ReplaceFile("level1.dat", file);
  Target got;
  ASSERT_TRUE(ReadTarget(1, 1, got));
  EXPECT_EQ(got.name.Get(), std::string(255, 'N'));
  EXPECT_EQ(got.defeat_line.Get(), "");

  Riddle r = DecodeRiddle(std::string(kRiddleRecordSize, 'Q'));
  // A record of all Q fills the text fields too, so a read past its own field would return more
  // than 80 or 50 Qs.
  r.question[0].length = 200;  // past its 80-character field
  r.answer.length = 51;
  std::string riddles = EncodeRiddle(r) + EncodeRiddle(r);
  ReplaceFile(kRiddlesFile, riddles);
  Riddle back;
  ASSERT_TRUE(ReadRiddle(1, back));
  EXPECT_EQ(back.question[0].Get(), std::string(80, 'Q'));
  EXPECT_EQ(back.answer.Get(), std::string(50, 'Q'));
}

TEST_F(LevelFiles, RiddleCountStopsAtTheRecordCountsWidth) {
  EXPECT_EQ(CountRiddles(), 0) << "missing file";
  ReplaceFile(kRiddlesFile, std::string(912, '\0'));
  EXPECT_EQ(CountRiddles(), 0) << "only record 0";
  ReplaceFile(kRiddlesFile, std::string(912 * 4 + 100, '\0'));
  EXPECT_EQ(CountRiddles(), 3);
  ReplaceFile(kRiddlesFile, std::string(912 * 300, '\0'));
  // 300 records would give 299, but the count is held at 254, and record 254 itself must still be
  // readable.
  EXPECT_EQ(CountRiddles(), 254);
  Riddle r;
  EXPECT_TRUE(ReadRiddle(254, r));
}

// A damaged level file of 2 GB (sparse) offers no more than kMostTargets
// targets, each read on its own; a directory in place of a level file or
// of riddles.dat says so (EISDIR) to the caller of every read.
TEST_F(LevelFiles, HugeFilesAreBoundedAndDirectoriesSayWhy) {
  ReplaceFile("level2.dat", "");
  // The 64-bit type is needed: 2 << 30 is 2147483648, one more than a 32-bit int can hold.
  ASSERT_EQ(truncate("level2.dat", int64_t{2} << 30), 0);
  EXPECT_EQ(CountTargets(2), kMostTargets);
  Target got;
  EXPECT_TRUE(ReadTarget(2, kMostTargets, got));
  ReplaceFile(kRiddlesFile, "");
  ASSERT_EQ(truncate(kRiddlesFile, int64_t{2} << 30), 0);
  EXPECT_EQ(CountRiddles(), 254);

  ASSERT_EQ(mkdir("level5.dat", 0755), 0);
  // errno is cleared before each call, so that a value left by an earlier one cannot satisfy the
  // check.
  errno = 0;
  EXPECT_EQ(CountTargets(5), -1);
  EXPECT_EQ(errno, EISDIR);
  errno = 0;
  EXPECT_FALSE(ReadTarget(5, 1, got));
  EXPECT_EQ(errno, EISDIR);
  unlink(kRiddlesFile);
  ASSERT_EQ(mkdir(kRiddlesFile, 0755), 0);
  errno = 0;
  // A missing file gives 0 as well, so errno has to tell the caller that a directory is in the
  // way.
  EXPECT_EQ(CountRiddles(), 0);
  EXPECT_EQ(errno, EISDIR);
  Riddle r;
  errno = 0;
  EXPECT_FALSE(ReadRiddle(1, r));
  EXPECT_EQ(errno, EISDIR);
  // A record cut off is no read error of the disk's: EIO.
  ReplaceFile("level6.dat", std::string(kTargetRecordSize + 10, '\0'));
  errno = 0;
  EXPECT_FALSE(ReadTarget(6, 1, got));
  EXPECT_EQ(errno, EIO);
}

// A FIFO or a device in place of a level file or of riddles.dat is
// refused (kNotRegularFile), as every reader of a game file refuses it,
// not counted as a file without records.
TEST_F(LevelFiles, AFifoOrADeviceIsRefusedNotCountedEmpty) {
  ASSERT_EQ(mkfifo("level4.dat", 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", "level7.dat"), 0);
  for (int level : {4, 7}) {
    SCOPED_TRACE(level);
    errno = 0;
    EXPECT_EQ(CountTargets(level), -1);
    EXPECT_EQ(errno, kNotRegularFile);
  }
  ASSERT_EQ(mkfifo(kRiddlesFile, 0600), 0);
  errno = 0;
  EXPECT_EQ(CountRiddles(), 0);
  EXPECT_EQ(errno, kNotRegularFile);
}

}  // namespace
