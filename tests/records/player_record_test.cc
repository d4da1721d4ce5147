/*
 * Checks the player file at byte level: how string fields keep their bytes, how many whole records
 * a file of a given length yields, and when a file is refused for its length. The file tests run
 * in the fixture's temporary directory, put raw bytes or a score image on disk, and read them back
 * through the load functions. Record 0 takes up space ahead of slot 1, so 101 records of 815 bytes
 * make 82315 bytes, the limit the size tests turn on.
 */
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "door/sysop_log.h"
#include "records/le_fields.h"
#include "records/player.h"
#include "records/score_store.h"
#include "tests/records/game_dir_fixture.h"

TEST(PlayerRecord, StringFieldKeepsBytesPastItsLength) {
  // Set writes the length and the new characters only. "Bug" covers "Lon" of the 11-character
  // name, so the raw text reads "Bugger name" while Get stops after 3. A text of 300 characters is
  // cut to 255.
  Player p = BlankPlayer();
  p.virus_name.Set("Longer name");
  p.virus_name.Set("Bug");
  EXPECT_EQ(p.virus_name.Get(), "Bug");
  EXPECT_EQ(std::string(p.virus_name.text, 11), "Bugger name");
  p.virus_name.Set(std::string(300, 'x'));
  EXPECT_EQ(p.virus_name.Get().size(), 255u);
}

TEST(PStringField, LengthBytePastTheFieldReadsTheWholeField) {
  // The memset fills the length byte too, so it is set afterwards; 200 exceeds the 10 bytes of
  // text, and Get must stop at those 10.
  PString<10> s;
  std::memset(&s, 'a', sizeof s);
  s.length = 200;
  EXPECT_EQ(s.Get(), std::string(10, 'a'));
}

using ScoreFileTest = GameDirTest;

TEST_F(ScoreFileTest, ReadsFilesOfAnySizeSafely) {
  Player a = Virus("ALPHA", "Alpha", 500);
  std::string one = EncodePlayer(a);
  struct Case {
    const char* what;
    std::string bytes;
    int present;
    bool slot1_used;
  };
  // Only whole records count: 815 + 400 bytes give 1, which is record 0 alone, and 815 + 815 + 814
  // give 2, so slot 1 is used and slot 2 is not.
  const Case cases[] = {
      {"empty file", "", 0, false},
      {"record 0 and half of slot 1", one + one.substr(0, 400), 1, false},
      {"slot 1 and a partial slot 2", one + one + one.substr(0, 814), 2, true},
      {"all 101 records", [&] { std::string s; for (int i = 0; i < 101; ++i) s += one; return s; }(),
       101, true},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(ReplaceFile(kScoresFile, c.bytes), 0);
    ScoreImage image;
    int present = -1;
    ASSERT_TRUE(LoadScoreImage(image, &present)) << c.what;
    EXPECT_EQ(image.size(), 101u) << c.what;
    EXPECT_EQ(present, c.present) << c.what;
    EXPECT_EQ(SlotInUse(image, 1), c.slot1_used) << c.what;
    // The count includes record 0, so a slot is on file only when the count is greater than its
    // number; slots past the end load as free.
    EXPECT_TRUE(SlotInUse(image, 2) == (c.present > 2)) << c.what;
    EXPECT_EQ(image[100].slot_free, c.present == 101 ? 0 : 1) << c.what;
  }
  // With no file the load returns false, yet it still leaves a usable image whose slots are free.
  ASSERT_EQ(unlink(kScoresFile), 0);
  ScoreImage image;
  EXPECT_FALSE(LoadScoreImage(image));
  EXPECT_EQ(FirstFreeSlot(image), 1);
}

// A player file longer than its 101 records is damaged in a way the game
// cannot judge: nothing past record 100 is read, and the file is said to
// be too large (EFBIG) so that no reader plays on and stores over it.
TEST_F(ScoreFileTest, ReadScoreBytesRefusesAFileLongerThanItsRecordsWithoutReadingIt) {
  struct Case {
    const char* what;
    int64_t size;
    bool read;
  };
  const Case cases[] = {
      {"a partial record", 900, true},
      {"exactly 101 records", 82315, true},
      {"one byte more", 82316, false},
      {"2 GB (sparse)", int64_t{2} << 30, false},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(ReplaceFile(kScoresFile, ""), 0);
    // Growing an empty file this way fills it with zero bytes without writing them, which keeps
    // the 2 GB case cheap.
    ASSERT_EQ(truncate(kScoresFile, c.size), 0) << c.what;
    // The old content shows that a refusal empties the buffer; the size is reported either way.
    std::string bytes = "old";
    int64_t size = 0;
    // The counter keeps running across cases, so only its growth is compared.
    uint64_t before = file_bytes_read;
    errno = 0;
    EXPECT_EQ(ReadScoreBytes(kScoresFile, bytes, size), c.read) << c.what;
    EXPECT_LE(file_bytes_read - before, uint64_t{82315}) << c.what;
    EXPECT_EQ(size, c.size) << c.what;
    if (c.read) {
      EXPECT_EQ(bytes.size(), static_cast<size_t>(c.size)) << c.what;
    } else {
      EXPECT_EQ(errno, EFBIG) << c.what;
      EXPECT_TRUE(bytes.empty()) << c.what;
    }
  }
  EXPECT_EQ(OversizedScoresText("games/scores.dat", 82316),
            "games/scores.dat holds 82316 bytes, more than its 101 records (82315 bytes); "
            "keep a copy and cut it with truncate -s 82315 games/scores.dat");
}

// Every reader of the player file ends at its first read of an oversized
// one through the fatal I/O report (exit 27), with the sysop log saying
// what to do, and the file is left exactly as it was.
TEST_F(ScoreFileTest, EveryReaderOfAnOversizedFileEndsThroughTheFatalPathAndLeavesIt) {
  ScoreImage image = BlankScoreImage();
  image[3] = Virus("TESTER", "Giant", 900);
  const std::string whole = EncodeRecords(image, EncodePlayer);
  struct Case {
    const char* what;
    // A plain function pointer takes only lambdas that capture nothing, so each reader works from
    // globals and the file on disk.
    void (*read)();
  };
  const Case cases[] = {
      {"LoadScoreImage", [] { ScoreImage i; LoadScoreImage(i); }},
      {"LoginPlayer", [] { LoginPlayer(); }},
      {"LoadPlayer", [] { player_slot = 3; LoadPlayer(); }},
      {"LookUpVirus", [] { LookUpVirus("Giant"); }},
      {"ChangeScores", [] { ChangeScores([](ScoreFile& f) { PutRecord(f, 3, BlankPlayer()); }); }},
  };
  for (int64_t size : {int64_t{82316}, int64_t{2} << 30}) {
    for (const Case& c : cases) {
      ASSERT_EQ(ReplaceFile(kScoresFile, whole), 0);
      // The valid records stay in front and zero bytes follow, so the length alone makes the file
      // unacceptable.
      ASSERT_EQ(truncate(kScoresFile, size), 0);
      // Removing the log makes each case prove that its own reader wrote the line.
      unlink(kSysopLogFile);
      // The reader runs in a child process, so its exit does not end the test and its changes to
      // globals are lost, while the file and log it leaves can be checked here.
      EXPECT_EXIT(c.read(), ::testing::ExitedWithCode(EFBIG),
                  "^Fatal I/O error 27 \\(File too large\\) on scores\\.dat\n$")
          << c.what << " " << size;
      EXPECT_EQ(FileSize(kScoresFile), size) << c.what;
      std::string head;
      // Comparing the first 82315 bytes is enough, as the length was checked above, and it avoids
      // reading 2 GB.
      ASSERT_TRUE(ReadFileHead(kScoresFile, whole.size(), head)) << c.what;
      EXPECT_EQ(head, whole) << c.what;
      std::string log;
      ReadWholeFile(kSysopLogFile, log);
      EXPECT_NE(log.find("bad game file: scores.dat holds " + std::to_string(size) +
                         " bytes, more than its 101 records (82315 bytes); keep a copy and "
                         "cut it with truncate -s 82315 scores.dat"),
                std::string::npos)
          << c.what << "\n" << log;
    }
  }
}

TEST_F(ScoreFileTest, WritesTheWholeFileAtomically) {
  // One player in slot 7 still gives a file of full length, and slot 1 stays free because writing
  // an image does not sort it.
  WriteSlots({{7, Virus("G", "Seven", 7)}});
  EXPECT_EQ(FileSize(kScoresFile), 82315);
  ScoreImage image = Stored();
  EXPECT_EQ(FirstFreeSlot(image), 1);
  EXPECT_EQ(image[7].virus_name.Get(), "Seven");
  EXPECT_EQ(SlotOfHandle(image, "G"), 7);
}
