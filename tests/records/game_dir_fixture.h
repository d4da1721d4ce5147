// A temporary game directory for unit tests of the records and the shell:
// the test runs inside it with a memory port as the caller's line, a known
// caller and a fixed date; everything is put back afterwards.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "door/door.h"
#include "door/test_port.h"
#include "platform/files.h"
#include "records/game.h"
#include "records/player.h"
#include "records/score_file.h"
#include "records/score_store.h"
#include "tests/temp_game_dir.h"

class GameDirTest : public ::testing::Test {
 public:
  void SetUp() override {
    InstallPortForTest(&port);
    caller.user_alias = "Tester";
    caller.user_name = "test caller";
    today = {22, 12, 2026};
    player = BlankPlayer();
    player_slot = 0;
    player_on_file = false;
    ForgetDamagedScoresNoteForTest();
  }
  void TearDown() override { UninstallPortForTest(); }

  // An in-use record as a save leaves it.
  static Player Virus(const std::string& handle, const std::string& name, int32_t max_size) {
    Player p = BlankPlayer();
    p.handle.Set(handle);
    p.virus_name.Set(name);
    p.gender = 'M';
    p.size = p.max_size = max_size;
    p.stealth_level = 1;
    p.battles_left = 15;
    p.last_day = 22;
    p.last_month = 12;
    p.last_year = 2026;
    return p;
  }
  static void WriteSlots(const std::vector<std::pair<int, Player>>& slots) {
    ScoreImage image = BlankScoreImage();
    for (const auto& [slot, p] : slots) image[slot] = p;
    WriteScoreImage(image);
  }
  static ScoreImage Stored() {
    ScoreImage image;
    LoadScoreImage(image);
    return image;
  }
  // In-use records carrying the handle.
  static int CountHandle(const ScoreImage& image, const std::string& handle) {
    int n = 0;
    for (int slot = 1; slot <= kPlayerSlots; ++slot)
      n += SlotInUse(image, slot) && image[slot].handle.Get() == handle;
    return n;
  }
  // The caller's screen so far with ANSI sequences removed.
  std::string Visible() const {
    std::string raw = port.Sent(), out;
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\x1b' && i + 1 < raw.size() && raw[i + 1] == '[') {
        i += 2;
        while (i < raw.size() && !(raw[i] >= 0x40 && raw[i] <= 0x7e)) ++i;
        continue;
      }
      out.push_back(raw[i]);
    }
    return out;
  }

  TempGameDir game_dir{TempGameDir::kEnter, "records"};
  MemoryPort port;
};
