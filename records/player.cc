// The player file: login, load with the new-day reset, the search by virus
// name, the save, and the by-slot access other modules use for other
// players' records. Every change to scores.dat builds the whole new file in
// memory and replaces it atomically under the scores.dat lock, so that a
// crash at any moment leaves either the old or the new file, and two nodes
// never undo each other's writes.
#include "records/player.h"

#include <algorithm>
#include <cstdint>

#include "door/door.h"
#include "door/game_settings.h"
#include "door/sysop_log.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "records/bounded_sums.h"
#include "records/game.h"
#include "records/names.h"
#include "records/ranking.h"
#include "records/score_file.h"
#include "records/score_store.h"

Player player;
uint16_t player_slot = 0;
bool player_on_file = false;

// The caller's record as it was stored when it was loaded, created or last
// saved. Another node may change the stored record while this caller plays
// (pods given to it, an attack won or lost against it); the save carries
// those changes over instead of writing over them.
static Player stored_at_load;

namespace {

// The caller's stored record becomes the player in play.
void TakeStoredRecord(const ScoreImage& image, int slot) {
  player = image[slot];
  stored_at_load = image[slot];
  player_on_file = true;
  RestoreStartingValues(player);
}

}  // namespace

Player BlankPlayer() {
  return Player{};
}

std::string CallerHandle() { return UpperCase(caller.user_alias); }

Player StoredForm(const Player& p) {
  Player stored = p;
  stored.handle.Set(CallerHandle());
  stored.slot_free = 0;
  stored.last_day = today.day;
  stored.last_month = today.month;
  stored.last_year = today.year;
  return stored;
}

std::string PlainVirusName(const Player& p) {
  return ComparableName(p.virus_name.Get());
}

std::string ShownVirusName(const Player& p) { return CallerText(p.virus_name.Get()); }

bool CreateMissingPlayerFile() {
  bool created = false;
  ChangeScores([&](ScoreFile& file) {
    if (file.existed) return;
    file.changed = created = true;  // the blank records the store began with
  });
  return created;
}

void RefuseFullGame() {
  WritePipedLine("");
  WritePipedLine("Sorry, Full Game Today! Maybe some other time!");
  LogVisitEnd("game full");
  DoorExit(0);
}

LoginResult LoginPlayer() {
  player_on_file = false;
  ScoreImage image;
  LoadScoreImage(image);
  int own = SlotOfHandle(image, CallerHandle());
  if (own != 0) {
    player_slot = static_cast<uint16_t>(own);
    TakeStoredRecord(image, own);
    ApplyNewDayReset(player);
    return LoginResult::kFound;
  }
  int free_slot = FirstFreeSlot(image);
  if (free_slot == 0) return LoginResult::kGameFull;
  player_slot = static_cast<uint16_t>(free_slot);
  return LoginResult::kNewCaller;
}

void RestoreStartingValues(Player& p) {
  if (p.last_day != 0 || p.last_month != 0 || p.last_year != 0) return;
  if (p.stealth_level == 0) {  // no maintenance has refilled it either
    p.stealth_level = 1;
    p.battles_left = static_cast<uint8_t>(game_settings.battles_per_day);
    p.attacks_left = 1;
  }
  if (p.max_size < 64) p.max_size = 64;
  if (p.charm == 0) p.charm = 1;
}

void ClearDailyFlags(Player& p) {
  p.dead = 0;
  p.flirted_today = 0;
  p.riddle_today = 0;
  p.quiz_today = 0;
}

void ApplyNewDayReset(Player& p) {
  if (p.last_day != today.day) ClearDailyFlags(p);
}

void LoadPlayer() {
  ScoreImage image;
  LoadScoreImage(image);
  if (player_slot >= 1 && player_slot <= kPlayerSlots) {
    TakeStoredRecord(image, player_slot);
  }
  ApplyNewDayReset(player);
}

FoundRecord LookUpVirus(const std::string& typed, ScoreSnapshot* snapshot) {
  ScoreSnapshot read = ReadScoreSnapshot();
  FoundRecord found = FindVirusNamed(read.image, typed);
  if (snapshot) *snapshot = std::move(read);
  SendLineRaw("");
  return found;
}

NameVerdict StoreNewPlayerRecord(const Player& record) {
  NameVerdict verdict = NameVerdict::kAccepted;
  bool full = false;
  ChangeScores([&](ScoreFile& file) {
    verdict = JudgeVirusName(record.virus_name.Get(), file.image, "");
    if (verdict != NameVerdict::kAccepted) return;
    // Another node may have taken the slot while this caller typed a name.
    if (SlotInUse(file.image, player_slot)) {
      int free_slot = FirstFreeSlot(file.image);
      if (free_slot == 0) {
        full = true;
        return;
      }
      player_slot = static_cast<uint16_t>(free_slot);
    }
    PutRecord(file, player_slot, record);
    stored_at_load = record;
    player_on_file = true;
  });
  if (full) RefuseFullGame();  // told after the lock, which no wait may hold
  return verdict;
}

namespace {

int OwnStoredSlot(const ScoreImage& image) {
  std::string handle = CallerHandle();
  if (SlotInUse(image, player_slot) && image[player_slot].handle.Get() == handle)
    return player_slot;
  // Another node's save has moved the records since this one was loaded.
  return SlotOfHandle(image, handle);
}

}  // namespace

bool MergeStoredChanges(Player& in_play, const Player& before,
                        const Player& now) {
  in_play.pods = AddToWord(in_play.pods, int64_t{now.pods} - before.pods);
  in_play.mutation = AddToByte(in_play.mutation, int64_t{now.mutation} - before.mutation);
  // Another node writes a defender's size as the fight left it, an absolute
  // figure: it is no difference to add. What the fight gave or took is the
  // change of the maximum size, and by the game's rules the size moves with
  // it (a winner's size grows by the bytes taken).
  int64_t grown = int64_t{now.max_size} - before.max_size;
  in_play.max_size = AddBytes(in_play.max_size, grown);
  in_play.size = AddBytes(in_play.size, grown);
  if (now.virus_name.Get() != before.virus_name.Get())
    in_play.virus_name = now.virus_name;  // renamed by the sysop
  bool passed = now.maintained_day != before.maintained_day;
  if (passed) {
    // The daily pass ran since this record was loaded or last stored: its
    // refill stands, and so do the battles and attacks bought or gained
    // since (what was used before or after it cannot be told apart, and
    // nothing the caller paid for is lost). A death of the caller's own is
    // stored when it happens, so one the record did not hold yet came after
    // the pass; an enslavement stored now came after it too.
    in_play.battles_left = AddToByte(
        now.battles_left, std::max<int64_t>(0, int64_t{in_play.battles_left} - before.battles_left));
    in_play.attacks_left = AddToByte(
        now.attacks_left, std::max<int64_t>(0, int64_t{in_play.attacks_left} - before.attacks_left));
    in_play.flirted_today = now.flirted_today;
    in_play.riddle_today = now.riddle_today;
    in_play.quiz_today = now.quiz_today;
    in_play.maintained_day = now.maintained_day;
    bool died_since = in_play.dead && !before.dead;
    in_play.dead = now.dead || died_since ? 1 : 0;
    if (now.dead && !died_since) in_play.size = in_play.max_size;
  } else if (now.dead && !before.dead) {
    in_play.dead = 1;
    in_play.size = in_play.max_size;
  }
  if (in_play.size > in_play.max_size) in_play.size = in_play.max_size;
  return passed;
}

bool StoreInPlayIn(ScoreFile& file) {
  if (!player_on_file) return false;
  ScoreImage& image = file.image;
  int own = OwnStoredSlot(image);
  if (own == 0) {
    // Deleted while this caller played (the daily pass on another node, or
    // the sysop): the deletion stands, and nothing more is stored.
    player_on_file = false;
    return false;
  }
  if (MergeStoredChanges(player, stored_at_load, image[own])) {
    // The visit has run into the new day whose pass it carries now: it is
    // stored under that day, so the next login's new-day reset does not
    // clear again what happened after the pass.
    LocalTime now = NowLocal();
    today = {static_cast<uint16_t>(now.day), static_cast<uint16_t>(now.month),
             static_cast<uint16_t>(now.year)};
  }
  image[own].slot_free = 1;
  int slot = FirstFreeSlot(image);
  PutRecord(file, slot, StoredForm(player));
  slot = SortScoreImage(image, slot);
  player_slot = static_cast<uint16_t>(slot);
  player = image[slot];
  stored_at_load = image[slot];
  return true;
}

bool StorePlayer(ScoreImage* stored) {
  if (!player_on_file) return false;
  bool done = false;
  StoreReport report = ChangeScores([&](ScoreFile& file) { done = StoreInPlayIn(file); });
  if (stored) *stored = std::move(report.image);
  return done;
}

void SavePlayer() {
  ShowSortHeading();
  StorePlayer();
  WritePipedLine("");
}

NameVerdict ChangeStoredName(const std::string& name) {
  NameVerdict verdict = NameVerdict::kAccepted;
  ChangeScores([&](ScoreFile& file) {
    verdict = JudgeVirusName(name, file.image, CallerHandle());
    if (verdict != NameVerdict::kAccepted) return;
    player.virus_name.Set(name);
    // The new name and what was paid for it go into one store.
    StoreInPlayIn(file);
  });
  return verdict;
}
