#include <random>

#include <gtest/gtest.h>

#include "door/sysop_log.h"
#include "records/le_fields.h"
#include "records/names.h"
#include "records/player.h"
#include "records/ranking.h"
#include "tests/records/game_dir_fixture.h"

using PlayerFileTest = GameDirTest;

TEST_F(PlayerFileTest, LoginFindsTheHighestSlotOfTheHandleWhateverTheCase) {
  caller.user_alias = "tEsTeR";
  Player old_copy = Virus("TESTER", "Old", 10);
  Player newer = Virus("TESTER", "New", 20);
  Player freed = Virus("TESTER", "Freed", 30);
  freed.slot_free = 1;
  WriteSlots({{2, old_copy}, {5, newer}, {8, freed}, {9, Virus("OTHER", "x", 1)}});
  LoginPlayer();
  EXPECT_EQ(player_slot, 5);
  EXPECT_EQ(player.virus_name.Get(), "New");
}

TEST_F(PlayerFileTest, NewDayResetLooksAtTheDayOfMonthOnly) {
  struct Case {
    uint16_t last_day, last_month;
    bool stays_dead;
  };
  const Case cases[] = {{22, 12, true}, {21, 12, false}, {22, 11, true}, {0, 0, false}};
  for (const Case& c : cases) {
    Player p = Virus("TESTER", "Zapped", 100);
    p.dead = p.flirted_today = p.riddle_today = p.quiz_today = 1;
    p.last_day = c.last_day;
    p.last_month = c.last_month;
    WriteSlots({{1, p}});
    LoginPlayer();
    EXPECT_EQ(player.dead, c.stays_dead) << c.last_day << "/" << c.last_month;
    EXPECT_EQ(player.flirted_today, c.stays_dead);
    EXPECT_EQ(player.riddle_today, c.stays_dead);
    EXPECT_EQ(player.quiz_today, c.stays_dead);
  }
}

// The login only answers what it found; the shell acts on it.
TEST_F(PlayerFileTest, LoginAnswersFoundNewCallerOrFullGame) {
  struct Case {
    const char* alias;
    int free_slot;  // the one slot left free (0: none; -1: an empty file)
    LoginResult result;
    int slot;
  };
  const Case cases[] = {
      {"p77", 0, LoginResult::kFound, 77},        // a known caller of a full game plays
      {"tester", 0, LoginResult::kGameFull, 0},
      {"tester", 40, LoginResult::kNewCaller, 40},
      {"tester", -1, LoginResult::kNewCaller, 1},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int, Player>> all;
    for (int slot = 1; slot <= 100 && c.free_slot >= 0; ++slot)
      if (slot != c.free_slot) all.push_back({slot, Virus("P" + std::to_string(slot), "V", slot)});
    WriteSlots(all);
    caller.user_alias = c.alias;
    player_slot = 0;
    port.output.clear();
    EXPECT_EQ(LoginPlayer(), c.result) << c.alias << " " << c.free_slot;
    EXPECT_EQ(player_on_file, c.result == LoginResult::kFound) << c.free_slot;
    EXPECT_EQ(port.Sent(), "") << "the shell writes the login's screen";
    if (c.result == LoginResult::kGameFull) continue;
    EXPECT_EQ(player_slot, c.slot) << c.free_slot;
  }
}

TEST_F(PlayerFileTest, AMissingPlayerFileIsCreatedOnceEmpty) {
  ASSERT_TRUE(CreateMissingPlayerFile());
  std::string bytes;
  ReadWholeFile(kScoresFile, bytes);
  EXPECT_EQ(bytes.size(), kPlayerRecords * kPlayerRecordSize);
  EXPECT_EQ(FirstFreeSlot(Stored()), 1);

  WriteSlots({{1, Virus("OTHER", "Kept", 10)}});
  ReadWholeFile(kScoresFile, bytes);
  EXPECT_FALSE(CreateMissingPlayerFile());
  std::string after;
  ReadWholeFile(kScoresFile, after);
  EXPECT_EQ(after, bytes);
}

TEST_F(PlayerFileTest, LookUpVirusIgnoresCodesAndCaseAndSkipsFreeSlots) {
  Player freed = Virus("C", "Slimer", 1);
  freed.slot_free = 1;
  WriteSlots({{3, Virus("A", "|10Sli|05mer", 5)}, {6, Virus("B", "sLiMeR", 4)}, {9, freed},
              {10, Virus("D", "Other", 1)}});
  FoundRecord found = LookUpVirus("slimer");
  EXPECT_EQ(found.slot, 6);
  EXPECT_EQ(found.record.handle.Get(), "B");
  EXPECT_EQ(LookUpVirus("nobody").slot, 0);
}

TEST_F(PlayerFileTest, SaveFreesOwnRecordPlacesLowestAndSorts) {
  // A free slot 1 with a big old size, the caller in slot 4 under the same
  // virus name as another player in slot 2.
  Player gone = Virus("GONE", "Gone", 9000);
  gone.slot_free = 1;
  WriteSlots({{1, gone}, {2, Virus("TWIN", "Twin", 300)}, {3, Virus("C", "Cee", 200)},
              {4, Virus("TESTER", "Twin", 100)}});
  LoginPlayer();
  ASSERT_EQ(player_slot, 4);
  player.max_size = 250;
  player.last_day = 1;
  caller.user_alias = "tester";
  SavePlayer();

  ScoreImage image = Stored();
  EXPECT_EQ(CountHandle(image, "TESTER"), 1);
  EXPECT_EQ(CountHandle(image, "TWIN"), 1);
  EXPECT_EQ(image[player_slot].handle.Get(), "TESTER");
  EXPECT_EQ(image[player_slot].max_size, 250);
  EXPECT_EQ(image[player_slot].last_day, 22);
  EXPECT_EQ(image[player_slot].last_month, 12);
  EXPECT_EQ(image[player_slot].last_year, 2026);
  EXPECT_EQ(player.max_size, 250);
  EXPECT_EQ(player.last_day, 22);
  // Placed in slot 1, then ordered: 300, 250, 200, and the freed old record.
  EXPECT_EQ(image[1].virus_name.Get(), "Twin");
  EXPECT_EQ(image[1].handle.Get(), "TWIN");
  EXPECT_EQ(player_slot, 2);
  EXPECT_EQ(image[3].virus_name.Get(), "Cee");
  EXPECT_EQ(image[4].slot_free, 1);
}

TEST_F(PlayerFileTest, SaveFindsItsRecordWhenAnotherNodeMovedIt) {
  WriteSlots({{1, Virus("TESTER", "Mine", 100)}, {2, Virus("B", "Bee", 50)}});
  LoginPlayer();
  ASSERT_EQ(player_slot, 1);
  // Another node's save sorted a bigger player in front.
  WriteSlots({{1, Virus("B", "Bee", 500)}, {2, Virus("TESTER", "Mine", 100)}});
  player.virus_name.Set("Renamed");  // the exchange may rename the virus
  SavePlayer();
  ScoreImage image = Stored();
  EXPECT_EQ(CountHandle(image, "TESTER"), 1);
  EXPECT_EQ(CountHandle(image, "B"), 1);
  EXPECT_EQ(image[1].virus_name.Get(), "Bee");
  EXPECT_EQ(image[2].virus_name.Get(), "Renamed");
  EXPECT_EQ(player_slot, 2);
}

TEST_F(PlayerFileTest, SaveKeepsWhatAnotherNodeDidToTheStoredRecord) {
  Player mine = Virus("TESTER", "Mine", 1000);
  mine.pods = 10;
  mine.mutation = 3;
  WriteSlots({{1, mine}});
  LoginPlayer();
  // This caller plays on: earns pods, grows.
  player.pods = 15;
  player.max_size = 1200;
  player.size = 1200;
  // Meanwhile another node gives 40 pods and enslaves this virus, taking a
  // tenth of its size, and a mutation saved it once.
  Player changed = mine;
  changed.pods = 50;
  changed.max_size = 900;
  changed.size = 900;
  changed.mutation = 2;
  changed.dead = 1;
  WriteSlots({{1, changed}});
  SavePlayer();
  ScoreImage image = Stored();
  ASSERT_EQ(CountHandle(image, "TESTER"), 1);
  EXPECT_EQ(player.pods, 55);
  EXPECT_EQ(player.max_size, 1100);
  EXPECT_EQ(player.size, 1100);
  EXPECT_EQ(player.mutation, 2);
  EXPECT_EQ(player.dead, 1);
  EXPECT_EQ(image[player_slot].pods, 55);
}

TEST_F(PlayerFileTest, RecordNeverSavedGetsItsStartingValuesBack) {
  // What creation stores first; the visit ended before any save.
  Player first = BlankPlayer();
  first.handle.Set("TESTER");
  first.virus_name.Set("Newbie");
  first.gender = 'F';
  first.size = 64;
  WriteSlots({{1, first}});
  LoginPlayer();
  EXPECT_EQ(player.stealth_level, 1);
  EXPECT_EQ(player.max_size, 64);
  EXPECT_EQ(player.size, 64);
  EXPECT_EQ(player.battles_left, 15);
  EXPECT_EQ(player.attacks_left, 1);
  EXPECT_EQ(player.charm, 1);
  EXPECT_EQ(Stored()[1].max_size, 0);  // the file itself waits for a save

  // After a night's maintenance the level and allowances are refilled but
  // the maximum size and charm are still those of the first record.
  first.stealth_level = 1;
  first.battles_left = 15;
  first.attacks_left = 1;
  player.battles_left = 3;
  WriteSlots({{1, first}});
  LoginPlayer();
  EXPECT_EQ(player.max_size, 64);
  EXPECT_EQ(player.charm, 1);

  // A saved record is left as it is.
  Player saved = Virus("TESTER", "Old", 10);
  saved.charm = 0;
  saved.last_day = 1;
  WriteSlots({{1, saved}});
  LoginPlayer();
  EXPECT_EQ(player.max_size, 10);
  EXPECT_EQ(player.charm, 0);
}

TEST(MergeStoredChanges, CountersStopAtTheirBounds) {
  Player before = BlankPlayer(), now = BlankPlayer(), in_play = BlankPlayer();
  before.pods = 0;
  now.pods = 65000;
  in_play.pods = 1000;
  before.mutation = 250;
  now.mutation = 0;
  in_play.mutation = 5;
  MergeStoredChanges(in_play, before, now);
  EXPECT_EQ(in_play.pods, 65535);
  EXPECT_EQ(in_play.mutation, 0);
}

// Another node writes a defender's size as its fight left it; the save
// moves the size with the maximum's change instead, and never past it.
TEST(MergeStoredChanges, SizeFollowsTheMaximumAndNeverPassesIt) {
  struct Case {
    const char* what;
    int32_t before_size, before_max, now_size, now_max, play_size, play_max;
    uint8_t now_dead;
    int32_t size, max_size;
    uint8_t dead;
  };
  const Case cases[] = {
      {"won weakened", 1000, 1000, 885, 1005, 5, 1000, 0, 10, 1005, 0},
      {"won after healing", 120, 1000, 885, 1005, 1000, 1000, 0, 1005, 1005, 0},
      {"won while growing", 500, 500, 400, 520, 600, 700, 0, 620, 720, 0},
      {"enslaved", 500, 500, 450, 450, 300, 500, 1, 450, 450, 1},
      {"nothing happened", 100, 100, 100, 100, 70, 100, 0, 70, 100, 0},
  };
  for (const Case& c : cases) {
    Player before = BlankPlayer(), now = BlankPlayer(), in_play = BlankPlayer();
    before.size = c.before_size;
    before.max_size = c.before_max;
    now.size = c.now_size;
    now.max_size = c.now_max;
    now.dead = c.now_dead;
    in_play.size = c.play_size;
    in_play.max_size = c.play_max;
    EXPECT_FALSE(MergeStoredChanges(in_play, before, now)) << c.what;
    EXPECT_EQ(in_play.size, c.size) << c.what;
    EXPECT_EQ(in_play.max_size, c.max_size) << c.what;
    EXPECT_EQ(in_play.dead, c.dead) << c.what;
    EXPECT_LE(in_play.size, in_play.max_size) << c.what;
  }
}

// The daily pass ran on another node between the load (or last store) and
// the save: its refill stands, with what the caller bought or gained since.
TEST(MergeStoredChanges, TheDaysPassSinceTheLoadStands) {
  struct Case {
    const char* what;
    uint8_t before_battles, play_battles, now_battles;
    uint8_t before_attacks, play_attacks, now_attacks;
    uint8_t before_dead, play_dead, now_dead;
    uint8_t battles, attacks, dead;
  };
  const Case cases[] = {
      {"used up yesterday", 15, 2, 15, 1, 0, 3, 0, 0, 0, 15, 3, 0},
      {"bought battles", 2, 12, 15, 0, 4, 3, 0, 0, 0, 25, 7, 0},
      {"died before the pass", 5, 5, 15, 1, 1, 3, 1, 1, 0, 15, 3, 0},
      {"died since the last store", 5, 4, 15, 1, 1, 3, 0, 1, 0, 15, 3, 1},
      {"enslaved after the pass", 5, 5, 15, 1, 1, 3, 0, 0, 1, 15, 3, 1},
  };
  for (const Case& c : cases) {
    Player before = BlankPlayer();
    before.maintained_day = 22;
    before.size = before.max_size = 100;
    before.battles_left = c.before_battles;
    before.attacks_left = c.before_attacks;
    before.dead = c.before_dead;
    Player now = before, in_play = before;
    now.maintained_day = 23;
    now.battles_left = c.now_battles;
    now.attacks_left = c.now_attacks;
    now.dead = c.now_dead;
    in_play.battles_left = c.play_battles;
    in_play.attacks_left = c.play_attacks;
    in_play.dead = c.play_dead;
    in_play.flirted_today = in_play.riddle_today = in_play.quiz_today = 1;
    EXPECT_TRUE(MergeStoredChanges(in_play, before, now)) << c.what;
    EXPECT_EQ(in_play.battles_left, c.battles) << c.what;
    EXPECT_EQ(in_play.attacks_left, c.attacks) << c.what;
    EXPECT_EQ(in_play.dead, c.dead) << c.what;
    EXPECT_EQ(in_play.flirted_today, 0) << c.what;
    EXPECT_EQ(in_play.riddle_today, 0) << c.what;
    EXPECT_EQ(in_play.quiz_today, 0) << c.what;
    EXPECT_EQ(in_play.maintained_day, 23) << c.what;
  }
  // Without a pass the caller's own use stands.
  Player before = BlankPlayer();
  before.battles_left = 15;
  Player in_play = before, now = before;
  in_play.battles_left = 4;
  in_play.flirted_today = 1;
  EXPECT_FALSE(MergeStoredChanges(in_play, before, now));
  EXPECT_EQ(in_play.battles_left, 4);
  EXPECT_EQ(in_play.flirted_today, 1);
}

TEST_F(PlayerFileTest, ADeletionMadeWhileTheCallerPlaysStands) {
  WriteSlots({{1, Virus("TESTER", "Mine", 100)}, {2, Virus("B", "Bee", 50)}});
  LoginPlayer();
  ASSERT_TRUE(player_on_file);
  ScoreImage image = Stored();
  image[1].slot_free = 1;  // the sysop, or the daily pass on another node
  WriteScoreImage(image);
  std::string bytes, after;
  ReadWholeFile(kScoresFile, bytes);
  player.max_size = 5000;
  SavePlayer();
  EXPECT_FALSE(StorePlayer());
  ReadWholeFile(kScoresFile, after);
  EXPECT_EQ(after, bytes);
  EXPECT_FALSE(player_on_file);
}

TEST_F(PlayerFileTest, ANameTheSysopGaveIsKeptAndARenameIsStoredAtOnce) {
  WriteSlots({{1, Virus("TESTER", "|CLBad", 100)}, {2, Virus("B", "Bee", 50)}});
  LoginPlayer();
  ScoreImage image = Stored();
  image[1].virus_name.Set("Mended");
  WriteScoreImage(image);
  player.pods = 9;
  SavePlayer();
  EXPECT_EQ(player.virus_name.Get(), "Mended");
  EXPECT_EQ(Stored()[player_slot].pods, 9);

  // The exchange's rename reaches the file at once, so nobody can take it
  // before the next save; another's name, in any case, is refused.
  EXPECT_EQ(ChangeStoredName("|02bee"), NameVerdict::kTaken);
  EXPECT_EQ(ChangeStoredName("|CLWipe"), NameVerdict::kScreenCode);
  EXPECT_EQ(player.virus_name.Get(), "Mended");
  EXPECT_EQ(ChangeStoredName("|10MENDED"), NameVerdict::kAccepted);  // recoloured
  player.pods -= 3;  // the rename's price, paid before the name is asked for
  EXPECT_EQ(ChangeStoredName("Goo"), NameVerdict::kAccepted);
  EXPECT_EQ(player.virus_name.Get(), "Goo");
  // The name and its price in the same store: a visit killed now keeps both.
  EXPECT_EQ(Stored()[player_slot].virus_name.Get(), "Goo");
  EXPECT_EQ(Stored()[player_slot].pods, 6);
  SavePlayer();  // and the save does not take its own rename for the sysop's
  EXPECT_EQ(Stored()[player_slot].virus_name.Get(), "Goo");
  EXPECT_EQ(CountHandle(Stored(), "TESTER"), 1);
}

TEST_F(PlayerFileTest, OtherPlayersInAStore) {
  WriteSlots({{5, Virus("E", "Eve", 64)}});
  ChangeScores([](ScoreFile& file) {
    for (int bad : {0, 101, -3}) EXPECT_FALSE(SlotOnFile(file, bad)) << bad;
    FoundRecord eve = FindVirusNamed(file.image, "eve");
    ASSERT_EQ(eve.slot, 5);
    eve.record.pods += 7;
    PutRecord(file, eve.slot, eve.record);
  });
  EXPECT_EQ(Stored()[5].pods, 7);
  // A short file: the slot past its end is not on file.
  std::string bytes;
  ReadWholeFile(kScoresFile, bytes);
  ReplaceFile(kScoresFile, bytes.substr(0, 815 * 5 + 100));
  ChangeScores([](ScoreFile& file) {
    EXPECT_TRUE(SlotOnFile(file, 4));
    EXPECT_FALSE(SlotOnFile(file, 5));
  });
  EXPECT_EQ(FileSize(kScoresFile), 815 * 5 + 100);
}

// The order every save leaves: the in-use records first, biggest maximum
// size first, equal sizes in their stored order, then the free records in
// their stored order.
namespace {

void ReferenceSort(ScoreImage& image) {
  std::vector<Player> used, free_records;
  for (int slot = 1; slot <= 100; ++slot)
    (image[slot].slot_free ? free_records : used).push_back(image[slot]);
  // Insertion sort: a bigger record moves ahead only past smaller ones.
  for (size_t i = 1; i < used.size(); ++i)
    for (size_t k = i; k > 0 && used[k - 1].max_size < used[k].max_size; --k)
      std::swap(used[k - 1], used[k]);
  int slot = 1;
  for (const Player& p : used) image[slot++] = p;
  for (const Player& p : free_records) image[slot++] = p;
}

}  // namespace

TEST(SortOrder, InUseRecordsFirstBiggestFirstStableOnRandomFiles) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 400; ++round) {
    ScoreImage image = BlankScoreImage();
    int used = round % 5 == 0 ? 100 : static_cast<int>(rng() % 101);
    int sizes = round % 3 == 0 ? 3 : 1000;  // many equal sizes in some rounds
    for (int slot = 1; slot <= 100; ++slot) {
      Player& p = image[slot];
      p.max_size = static_cast<int32_t>(rng() % sizes) - (round % 7 == 0 ? 500 : 0);
      p.slot_free = static_cast<int>(rng() % 100) < (used == 100 ? 0 : 30);
      p.reserved_804[0] = static_cast<uint8_t>(slot);  // identity of the record
    }
    ScoreImage expected = image;
    ReferenceSort(expected);
    int tracked = 1 + static_cast<int>(rng() % 100);
    uint8_t identity = image[tracked].reserved_804[0];
    int ended = SortScoreImage(image, tracked);
    for (int slot = 0; slot <= 100; ++slot)
      ASSERT_EQ(image[slot].reserved_804[0], expected[slot].reserved_804[0])
          << "round " << round << " slot " << slot;
    EXPECT_EQ(image[ended].reserved_804[0], identity);
  }
}

TEST(SortOrder, HolesAndBigFreeRecordsHideNobody) {
  // A file as deletions leave it: free records, one of them bigger than
  // everyone, between and before the players.
  ScoreImage image = BlankScoreImage();
  const int32_t sizes[] = {0, 10, 99, 50, 7, 0, 300, 50};
  const bool in_use[] = {false, true, false, true, false, false, true, true};
  for (int slot = 1; slot <= 7; ++slot) {
    image[slot].max_size = sizes[slot];
    image[slot].slot_free = in_use[slot] ? 0 : 1;
    image[slot].reserved_804[0] = static_cast<uint8_t>(slot);
  }
  SortScoreImage(image);
  const int order[] = {6, 3, 7, 1};  // 300, 50 (slot 3 before 7), 50, 10
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(image[k + 1].slot_free, 0) << k;
    EXPECT_EQ(image[k + 1].reserved_804[0], order[k]) << k;
  }
  EXPECT_EQ(FirstFreeSlot(image), 5);
  EXPECT_EQ(image[5].reserved_804[0], 2);  // the free ones keep their order
  EXPECT_EQ(image[6].reserved_804[0], 4);
}

TEST_F(PlayerFileTest, AFileOfTheWrongSizeIsLoggedOnceAndItsWholeRecordsUsed) {
  ScoreImage image = BlankScoreImage();
  image[1] = Virus("TESTER", "Stump", 100);
  std::string bytes = EncodeRecords(image, EncodePlayer).substr(0, 3 * kPlayerRecordSize + 17);
  ASSERT_EQ(ReplaceFile(kScoresFile, bytes), 0);
  ScoreImage loaded;
  ASSERT_TRUE(LoadScoreImage(loaded));
  ASSERT_TRUE(LoadScoreImage(loaded));
  EXPECT_EQ(loaded[1].virus_name.Get(), "Stump");
  std::string log;
  ReadWholeFile(kSysopLogFile, log);
  const std::string line = "bad game file: scores.dat holds 2462 bytes, not 101 records of 815";
  EXPECT_NE(log.find(line), std::string::npos) << log;
  EXPECT_EQ(log.find(line), log.rfind(line));
}
