#include <cstddef>
#include <cstring>

#include <gtest/gtest.h>

#include "records/player.h"
#include "tests/records/game_dir_fixture.h"

TEST(PlayerRecord, FieldsSitAtTheirOffsets) {
  struct Field {
    const char* name;
    size_t offset, expected, width, expected_width;
  };
  const Field fields[] = {
      {"handle", offsetof(Player, handle), 0, sizeof(Player::handle), 256},
      {"virus_name", offsetof(Player, virus_name), 256, sizeof(Player::virus_name), 256},
      {"gender", offsetof(Player, gender), 768, 1, 1},
      {"attacks_left", offsetof(Player, attacks_left), 771, 1, 1},
      {"size", offsetof(Player, size), 777, sizeof(Player::size), 4},
      {"files_infected", offsetof(Player, files_infected), 781, 4, 4},
      {"pods", offsetof(Player, pods), 787, sizeof(Player::pods), 2},
      {"last_day", offsetof(Player, last_day), 789, 2, 2},
      {"last_month", offsetof(Player, last_month), 791, 2, 2},
      {"last_year", offsetof(Player, last_year), 793, 2, 2},
      {"quiz_today", offsetof(Player, quiz_today), 795, 1, 1},
      {"flirted_today", offsetof(Player, flirted_today), 796, 1, 1},
      {"dead", offsetof(Player, dead), 797, 1, 1},
      {"slot_free", offsetof(Player, slot_free), 798, 1, 1},
      {"riddle_today", offsetof(Player, riddle_today), 799, 1, 1},
      {"max_size", offsetof(Player, max_size), 800, sizeof(Player::max_size), 4},
      {"team", offsetof(Player, team), 808, 1, 1},
      {"children", offsetof(Player, children), 809, 1, 1},
      {"charm", offsetof(Player, charm), 810, 1, 1},
      {"mutation", offsetof(Player, mutation), 812, 1, 1},
      {"battles_left", offsetof(Player, battles_left), 813, 1, 1},
      {"stealth_level", offsetof(Player, stealth_level), 814, 1, 1},
  };
  for (const Field& f : fields) {
    EXPECT_EQ(f.offset, f.expected) << f.name;
    EXPECT_EQ(f.width, f.expected_width) << f.name;
  }
  EXPECT_EQ(sizeof(Player), 815u);
}

TEST(PlayerRecord, IntegersAreLittleEndianAndSigned) {
  Player p = BlankPlayer();
  p.size = -2;
  p.max_size = 0x01020304;
  p.pods = 0xBEEF;
  const auto* bytes = reinterpret_cast<const unsigned char*>(&p);
  EXPECT_EQ(bytes[777], 0xFE);
  EXPECT_EQ(bytes[780], 0xFF);
  EXPECT_EQ(bytes[800], 0x04);
  EXPECT_EQ(bytes[803], 0x01);
  EXPECT_EQ(bytes[787], 0xEF);
  EXPECT_EQ(bytes[788], 0xBE);
}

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
  std::string one(reinterpret_cast<const char*>(&a), sizeof a);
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

TEST_F(ScoreFileTest, WritesTheWholeFileAtomically) {
  WriteSlots({{7, Virus("G", "Seven", 7)}});
  EXPECT_EQ(FileSize(kScoresFile), 82315);
  ScoreImage image = Stored();
  EXPECT_EQ(FirstFreeSlot(image), 1);
  EXPECT_EQ(image[7].virus_name.Get(), "Seven");
  EXPECT_EQ(SlotOfHandle(image, "G"), 7);
}
