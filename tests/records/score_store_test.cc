#include "records/score_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "records/bulletins.h"
#include "tests/records/game_dir_fixture.h"

namespace {

using ScoreStore = GameDirTest;

// The file a name stands for now: an atomic replace makes a new one.
std::pair<ino_t, long> FileStamp(const char* name) {
  struct stat st {};
  if (stat(name, &st) != 0) return {0, 0};
  return {st.st_ino, st.st_ctim.tv_nsec};
}

bool Exists(const std::string& name) { return FileSize(name) >= 0; }

std::string Bulletin(const std::string& name) {
  std::string bytes;
  ReadWholeFile(std::string(kBulletinDir) + "/" + name, bytes);
  return bytes;
}

TEST_F(ScoreStore, WritesOnlyWhatChangesAndTheTopBulletinsOnlyForTheRanking) {
  struct Case {
    const char* what;
    std::function<void(Player&)> change;
    bool ranking;
  };
  const Case cases[] = {
      {"pods", [](Player& p) { p.pods = 40; }, false},
      {"battles", [](Player& p) { p.battles_left = 2; }, false},
      {"size below the maximum", [](Player& p) { p.size = 10; }, false},
      {"maximum size", [](Player& p) { p.max_size = 999; }, true},
      {"name", [](Player& p) { p.virus_name.Set("Renamed"); }, true},
      {"death", [](Player& p) { p.dead = 1; }, true},
      {"deletion", [](Player& p) { p.slot_free = 1; }, true},
  };
  for (const Case& c : cases) {
    WriteSlots({{1, Virus("A", "Ant", 300)}, {2, Virus("B", "Bee", 200)}});
    std::filesystem::remove_all(kBulletinDir);
    auto before = FileStamp(kScoresFile);
    StoreReport report = ChangeScores([&](ScoreFile& file) {
      FoundRecord bee = FindVirusNamed(file.image, "bee");
      ASSERT_EQ(bee.slot, 2) << c.what;
      c.change(bee.record);
      PutRecord(file, bee.slot, bee.record);
    });
    EXPECT_TRUE(report.written) << c.what;
    EXPECT_NE(FileStamp(kScoresFile), before) << c.what;
    EXPECT_EQ(report.ranking_changed, c.ranking) << c.what;
    EXPECT_EQ(Exists("bulletins/top.txt"), c.ranking) << c.what;
    Player stored = Stored()[2];
    Player expected = Virus("B", "Bee", 200);
    c.change(expected);
    EXPECT_EQ(EncodePlayer(stored), EncodePlayer(expected)) << c.what;
    EXPECT_EQ(EncodePlayer(report.image[2]), EncodePlayer(expected)) << c.what;
  }

  // A store that finds what it looks for and changes nothing writes nothing.
  auto before = FileStamp(kScoresFile);
  StoreReport report = ChangeScores([](ScoreFile& file) {
    EXPECT_EQ(FindHandle(file.image, "A").record.virus_name.Get(), "Ant");
    EXPECT_EQ(FindVirusNamed(file.image, "nobody").slot, 0);
  });
  EXPECT_FALSE(report.written);
  EXPECT_EQ(FileStamp(kScoresFile), before);
}

// Whether another node could take a lock now: a lock file of the game's
// FileLock, tried without waiting through a descriptor of its own.
bool LockFree(const std::string& name) {
  int fd = open((name + ".lck").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

// A store that changes the ranking has replaced scores.dat and let go of
// its lock before it writes the top list bulletins: while the bulletins
// wait (their lock held here, as a slow reader or another node's rendering
// would), other nodes can already store.
TEST_F(ScoreStore, TheTopBulletinsAreWrittenAfterTheScoresLockIsLetGo) {
  WriteSlots({{1, Virus("A", "Ant", 300)}, {2, Virus("B", "Bee", 200)}});
  auto before = FileStamp(kScoresFile);
  int bulletins_lock = open((std::string(kBulletinDir) + ".lck").c_str(),
                            O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(bulletins_lock, 0);
  ASSERT_EQ(flock(bulletins_lock, LOCK_EX), 0);
  std::filesystem::remove_all(kBulletinDir);
  std::thread store([] {
    ChangeScores([](ScoreFile& file) {
      FoundRecord bee = FindVirusNamed(file.image, "bee");
      bee.record.max_size = 900;  // Bee goes to the top
      PutRecord(file, bee.slot, bee.record);
    });
  });
  bool stored_and_free = false;
  for (int tries = 0; tries < 500 && !stored_and_free; ++tries) {
    stored_and_free = FileStamp(kScoresFile) != before && LockFree(kScoresFile);
    if (!stored_and_free) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const bool bulletins_waited = !Exists("bulletins/top.txt");
  close(bulletins_lock);  // the bulletins go on now
  store.join();
  EXPECT_TRUE(stored_and_free) << "scores.dat still locked while the bulletins waited";
  EXPECT_TRUE(bulletins_waited);
  EXPECT_NE(Bulletin("top.txt").find("Bee"), std::string::npos);
  EXPECT_LT(Bulletin("top.txt").find("Bee"), Bulletin("top.txt").find("Ant"));
}

TEST_F(ScoreStore, AMissingFileIsWrittenOnlyWhenAStoreChangesIt) {
  bool existed = true;
  StoreReport report = ChangeScores([&](ScoreFile& file) { existed = file.existed; });
  EXPECT_FALSE(existed);
  EXPECT_FALSE(report.written);
  EXPECT_FALSE(Exists(kScoresFile));
  EXPECT_FALSE(Exists(kBulletinDir));

  // A new player file is news for the top list, even with nobody in it.
  ASSERT_TRUE(CreateMissingPlayerFile());
  EXPECT_EQ(FileSize(kScoresFile), kScoresFileSize);
  EXPECT_NE(Bulletin("top.txt").find("0 viruses"), std::string::npos);
  EXPECT_FALSE(CreateMissingPlayerFile());
}

TEST_F(ScoreStore, FindsByNameAsTheCallerTypesIt) {
  Player old_self = Virus("TESTER", "Slimer", 100);
  WriteSlots({{2, Virus("A", "|10Slimer", 300)},
              {5, old_self},
              {7, Virus("C", "Other", 50)}});
  ScoreImage image = Stored();
  image[9] = Virus("D", "slimer", 10);
  image[9].slot_free = 1;  // a free record is nobody
  struct Case {
    const char* typed;
    std::string own;
    int slot;
  };
  const Case cases[] = {
      {"SLIMER", "", 5},        // the highest slot, codes of the stored name left out
      {"slimer", "TESTER", 2},  // the caller's own record left out
      {"|10Slimer", "", 0},     // codes in what was typed are no part of any name
      {"Other", "", 7},
      {"Oth", "", 0},
  };
  for (const Case& c : cases) {
    FoundRecord found = FindVirusNamed(image, c.typed, c.own);
    EXPECT_EQ(found.slot, c.slot) << c.typed;
    if (found.slot != 0) {
      EXPECT_EQ(EncodePlayer(found.record), EncodePlayer(image[c.slot])) << c.typed;
    }
  }
}

TEST_F(ScoreStore, TheToolsStoreSaysWhyItCouldNotReadAndCallsNoChange) {
  bool called = false;
  StoreReport report = ChangeScoreFileAt("nowhere/scores.dat", [&](ScoreFile&) { called = true; });
  EXPECT_FALSE(called);
  EXPECT_EQ(report.error, ENOENT);
  EXPECT_FALSE(report.written);
}

}  // namespace
