// A visit in a test: a temporary game directory as the current directory,
// a memory port with the caller's scripted keys, a player in play with
// known values, and the generator driven by a script.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/level_file.h"
#include "combat/riddle.h"
#include "combat/target.h"
#include "door/door.h"
#include "door/test_port.h"
#include "platform/files.h"
#include "records/game.h"
#include "records/le_fields.h"
#include "records/player.h"
#include "records/score_store.h"
#include "tests/combat/scripted_random.h"
#include "tests/temp_game_dir.h"

namespace combat_test {

// The caller's screen as text: escape sequences and the form feed removed.
inline std::string Visible(const std::string& raw) {
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '\x1b' && i + 1 < raw.size() && raw[i + 1] == '[') {
      i += 2;
      while (i < raw.size() && !(raw[i] >= '@' && raw[i] <= '~')) ++i;
    } else if (c != '\x0c') {
      out += c;
    }
  }
  return out;
}

inline Player MakeVirus(const std::string& handle, const std::string& name, int32_t max_size) {
  Player p = BlankPlayer();
  p.handle.Set(handle);
  p.virus_name.Set(name);
  p.gender = 'M';
  p.size = max_size;
  p.max_size = max_size;
  p.stealth_level = 1;
  p.battles_left = 15;
  p.attacks_left = 1;
  return p;
}

inline Target MakeTarget(const std::string& name, int32_t bytes, int32_t reward) {
  Target t{};
  t.name.Set(name);
  t.defeat_line.Set("You got me!");
  t.victory_line.Set("Back to the recycle bin with you!");
  t.bytes = bytes;
  t.reward_bytes = reward;
  return t;
}

// level<level>.dat with record 0 and then the given targets.
inline void WriteLevel(int level, const std::vector<Target>& targets) {
  Target zero = MakeTarget("record zero", 0, 0);
  std::string file = EncodeTarget(zero);
  for (const Target& t : targets) file += EncodeTarget(t);
  ReplaceFile(LevelFileName(level), file);
}

inline Riddle MakeRiddle(const std::vector<std::string>& lines, const std::string& prompt,
                         const std::string& answer) {
  Riddle r{};
  for (size_t i = 0; i < lines.size() && i < 10; ++i) r.question[i].Set(lines[i]);
  r.prompt_line.Set(prompt);
  r.answer.Set(answer);
  return r;
}

inline void WriteRiddles(const std::vector<Riddle>& riddles) {
  Riddle zero = MakeRiddle({"record zero"}, "", "");
  std::string file = EncodeRiddle(zero);
  for (const Riddle& r : riddles) file += EncodeRiddle(r);
  ReplaceFile(kRiddlesFile, file);
}

// scores.dat with 101 records: the given ones at their slots, the rest free.
inline void WriteScores(const std::vector<std::pair<int, Player>>& slots) {
  std::vector<Player> records(kPlayerRecords, BlankPlayer());
  for (Player& p : records) p.slot_free = 1;
  records[0].slot_free = 0;
  for (const auto& [slot, p] : slots) records[static_cast<size_t>(slot)] = p;
  ReplaceFile(kScoresFile, EncodeRecords(records, EncodePlayer));
}

inline Player StoredSlot(int slot) {
  ScoreImage image;
  EXPECT_TRUE(LoadScoreImage(image));
  return image[static_cast<size_t>(slot)];
}

inline std::string ReadFile(const std::string& name) {
  std::string bytes;
  ReadWholeFile(name, bytes);
  return bytes;
}

class Visit : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallPortForTest(&port_);
    caller.user_alias = "Caller";
    player = MakeVirus("CALLER", "Gnasher", 100);
    player_slot = 1;
    player_on_file = false;  // a test that stores the player loads it first
    today = GameDate{22, 12, 2026};
    // The day's news, begun empty, so that News() holds only what the test
    // wrote.
    ReplaceFile("zelvina.nws", "");
  }
  void TearDown() override {
    UninstallPortForTest();
    random_hook = nullptr;
  }
  // The caller's keys still to come.
  void Keys(const std::string& keys) { port_.input += keys; }
  std::string Screen() const { return Visible(port_.Sent()); }
  std::string News() const { return ReadFile("zelvina.nws"); }
  // A coded line as the writer sends it to the caller, colours and all;
  // what was sent before is dropped.
  std::string SentAs(const std::string& coded) {
    ClearSent();
    WritePipedLine(coded);
    FlushOutput();
    return port_.Sent();
  }
  // The screen from here on; earlier output is dropped.
  void ClearSent() {
    port_.Flush();
    port_.output.clear();
  }

  TempGameDir game_dir_{TempGameDir::kEnter, "combat"};
  MemoryPort port_;
};

}  // namespace combat_test
