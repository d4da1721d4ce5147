// Two nodes on one game directory, and a node killed in the middle of a
// save: the player file never loses or doubles a player, and the daily
// pass runs once.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include <gtest/gtest.h>

#include "community/news.h"
#include "shell/maintenance.h"
#include "tests/records/game_dir_fixture.h"

using TwoNodesTest = GameDirTest;

namespace {

// Runs body in two child processes released at the same moment; waits for
// both and returns whether both exited with 0.
bool RunTwice(void (*body)(int node)) {
  int gate[2];
  if (pipe(gate) != 0) return false;
  pid_t pids[2];
  for (int node = 0; node < 2; ++node) {
    pids[node] = fork();
    if (pids[node] == 0) {
      close(gate[1]);
      char c;
      while (read(gate[0], &c, 1) < 0) {
      }
      body(node);
      _exit(0);
    }
  }
  close(gate[0]);
  close(gate[1]);  // releases both
  bool ok = true;
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return ok;
}

}  // namespace

TEST_F(TwoNodesTest, SavesAndWriteBacksOfTwoNodesAllSurvive) {
  std::vector<std::pair<int, Player>> slots;
  for (int slot = 1; slot <= 20; ++slot)
    slots.push_back({slot, Virus("P" + std::to_string(slot), "V", 100000 - slot)});
  slots.push_back({21, Virus("NODE0", "Zero", 5)});
  slots.push_back({22, Virus("NODE1", "One", 5)});
  WriteSlots(slots);
  ASSERT_TRUE(RunTwice([](int node) {
    caller.user_alias = "node" + std::to_string(node);
    LoginPlayer();
    for (int round = 1; round <= 40; ++round) {
      // Each node grows and saves, and gives a pod to the biggest virus,
      // which the sort keeps in slot 1.
      player.max_size = round * 7 + node;
      SavePlayer();
      ChangeScores([](ScoreFile& file) {
        Player biggest = file.image[1];
        ++biggest.pods;
        PutRecord(file, 1, biggest);
      });
    }
  }));
  ScoreImage image = Stored();
  EXPECT_EQ(CountHandle(image, "NODE0"), 1);
  EXPECT_EQ(CountHandle(image, "NODE1"), 1);
  int in_use = 0;
  for (int slot = 1; slot <= kPlayerSlots; ++slot) in_use += SlotInUse(image, slot);
  EXPECT_EQ(in_use, 22);
  EXPECT_EQ(image[1].handle.Get(), "P1");
  EXPECT_EQ(image[1].pods, 80);
}

TEST_F(TwoNodesTest, DailyPassRunsOnceWhenTwoCallersStartTogether) {
  WriteSlots({{1, Virus("A", "Alpha", 64)}});
  ReplaceFile(kMaintFile, "21\r\n12\r\n");
  ReplaceFile("zelvina.nws", "header\r\nYESTERDAY WAS HERE\r\n");
  ASSERT_TRUE(RunTwice([](int) {
    MemoryPort quiet;
    quiet.input = " ";
    InstallPortForTest(&quiet);
    CheckMaintenance();
  }));
  // A second rollover would have replaced yesterday's news with today's.
  std::string old_news;
  ASSERT_TRUE(ReadWholeFile("zelvina.old", old_news));
  EXPECT_NE(old_news.find("YESTERDAY WAS HERE"), std::string::npos);
}

TEST_F(TwoNodesTest, KilledInTheMiddleOfSavesTheFileHoldsThePlayerOnce) {
  std::vector<std::pair<int, Player>> slots;
  for (int slot = 1; slot <= 60; ++slot)
    slots.push_back({slot, Virus(slot == 30 ? "TESTER" : "P" + std::to_string(slot), "V", slot)});
  WriteSlots(slots);
  std::mt19937 rng(7);
  for (int attempt = 0; attempt < 15; ++attempt) {
    pid_t pid = fork();
    if (pid == 0) {
      LoginPlayer();
      for (int round = 0;; ++round) {
        player.max_size = round % 100;
        SavePlayer();
      }
    }
    usleep(1000 + rng() % 20000);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(FileSize(kScoresFile), 82315);
    ScoreImage image = Stored();
    EXPECT_EQ(CountHandle(image, "TESTER"), 1) << attempt;
    int in_use = 0;
    for (int slot = 1; slot <= kPlayerSlots; ++slot) in_use += SlotInUse(image, slot);
    EXPECT_EQ(in_use, 60) << attempt;
  }
}
