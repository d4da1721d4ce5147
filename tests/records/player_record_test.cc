#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

#include "records/le_fields.h"
#include "records/player.h"
#include "tests/records/game_dir_fixture.h"

TEST(PlayerRecord, StringFieldKeepsBytesPastItsLength) {
  Player p = BlankPlayer();
  p.virus_name.Set("Longer name");
  p.virus_name.Set("Bug");
  EXPECT_EQ(p.virus_name.Get(), "Bug");
  EXPECT_EQ(std::string(p.virus_name.text, 11), "Bugger name");
  p.virus_name.Set(std::string(300, 'x'));
  EXPECT_EQ(p.virus_name.Get().size(), 255u);
}

TEST(PStringField, LengthBytePastTheFieldReadsTheWholeField) {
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
  const Case cases[] = {
      {"empty file", "", 0, false},
      {"record 0 and half of slot 1", one + one.substr(0, 400), 1, false},
      {"slot 1 and a partial slot 2", one + one + one.substr(0, 814), 2, true},
      {"200 records", [&] { std::string s; for (int i = 0; i < 200; ++i) s += one; return s; }(), 101,
       true},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(ReplaceFile(kScoresFile, c.bytes), 0);
    ScoreImage image;
    int present = -1;
    ASSERT_TRUE(LoadScoreImage(image, &present)) << c.what;
    EXPECT_EQ(image.size(), 101u) << c.what;
    EXPECT_EQ(present, c.present) << c.what;
    EXPECT_EQ(SlotInUse(image, 1), c.slot1_used) << c.what;
    EXPECT_TRUE(SlotInUse(image, 2) == (c.present > 2)) << c.what;
    EXPECT_EQ(image[100].slot_free, c.present == 101 ? 0 : 1) << c.what;
  }
  ASSERT_EQ(unlink(kScoresFile), 0);
  ScoreImage image;
  EXPECT_FALSE(LoadScoreImage(image));
  EXPECT_EQ(FirstFreeSlot(image), 1);
}

// A damaged player file of 2 GB (sparse here, so it costs no disk): its
// 101 records are read and nothing more, and the next store writes the
// file back with its 101 records; what lay past them was no game content.
TEST_F(ScoreFileTest, AHugeFileCostsItsHundredAndOneRecordsAndIsStoredBackWhole) {
  ScoreImage image = BlankScoreImage();
  image[3] = Virus("GIANT", "Giant", 900);
  ASSERT_EQ(ReplaceFile(kScoresFile, EncodeRecords(image, EncodePlayer)), 0);
  ASSERT_EQ(truncate(kScoresFile, int64_t{2} << 30), 0);
  ScoreImage loaded;
  int present = 0;
  uint64_t before = file_bytes_read;
  ASSERT_TRUE(LoadScoreImage(loaded, &present));
  EXPECT_EQ(file_bytes_read - before, uint64_t{kPlayerRecords} * kPlayerRecordSize);
  EXPECT_EQ(present, 101);
  EXPECT_EQ(SlotOfHandle(loaded, "GIANT"), 3);
  WriteScoreImage(loaded);
  EXPECT_EQ(FileSize(kScoresFile), 82315);
  EXPECT_EQ(Stored()[3].virus_name.Get(), "Giant");
}

TEST_F(ScoreFileTest, WritesTheWholeFileAtomically) {
  WriteSlots({{7, Virus("G", "Seven", 7)}});
  EXPECT_EQ(FileSize(kScoresFile), 82315);
  ScoreImage image = Stored();
  EXPECT_EQ(FirstFreeSlot(image), 1);
  EXPECT_EQ(image[7].virus_name.Get(), "Seven");
  EXPECT_EQ(SlotOfHandle(image, "G"), 7);
}
