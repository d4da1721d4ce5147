// The player file: login, load with the new-day reset, the search by virus
// name, the save, and the by-slot access other modules use for other
// players' records. Every change to scores.dat builds the whole new file in
// memory and replaces it atomically under the scores.dat lock, so that a
// crash at any moment leaves either the old or the new file, and two nodes
// never undo each other's writes.
#include "records/player.h"

#include <cstring>

#include "community/news.h"
#include "door/door.h"
#include "platform/files.h"
#include "records/ranking.h"
#include "records/score_file.h"
#include "shell/game.h"
#include "shell/new_player.h"

Player player, other_player, outgoing;
uint16_t player_slot = 0;
std::string search_name;
bool found_flag = false;
uint16_t found_slot = 0;

Player BlankPlayer() {
  Player p;
  std::memset(&p, 0, sizeof p);
  return p;
}

std::string CallerHandle() { return UpperCase(caller.user_alias); }

std::string PlainVirusName(const Player& p) {
  return UpperCase(StripCodes(p.virus_name.Get()));
}

void OpenPlayerFile() {
  bool created = false;
  {
    FileLock lock(kScoresFile);
    if (FileSize(kScoresFile) < 0) {
      outgoing = FreePlayer();
      WriteScoreImage(BlankScoreImage());
      created = true;
    }
  }
  // A new player file starts a new news day.
  if (created) NewsDayRollover();
  LoginPlayer();
}

void LoginPlayer() {
  ScoreImage image;
  LoadScoreImage(image);
  int own = SlotOfHandle(image, CallerHandle());
  int free_slot = FirstFreeSlot(image);
  WritePipedLine("");
  if (own != 0) {
    player_slot = static_cast<uint16_t>(own);
    player = image[own];
    ApplyNewDayReset(player);
    return;
  }
  if (free_slot != 0) {
    player_slot = static_cast<uint16_t>(free_slot);
    outgoing = BlankPlayer();
    outgoing.handle.Set(CallerHandle());
    CreatePlayer();
    return;
  }
  WritePipedLine("Sorry, Full Game Today! Maybe some other time!");
  DoorExit(0);
}

void ApplyNewDayReset(Player& p) {
  if (p.last_day != today.day) {
    p.dead = 0;
    p.flirted_today = 0;
    p.riddle_today = 0;
  }
}

void LoadPlayer() {
  ScoreImage image;
  LoadScoreImage(image);
  if (player_slot >= 1 && player_slot <= kPlayerSlots)
    player = image[player_slot];
  ApplyNewDayReset(player);
}

void FindVirusByName() {
  found_flag = false;
  std::string wanted = UpperCase(search_name);
  ScoreImage image;
  LoadScoreImage(image);
  for (int slot = 1; slot <= kPlayerSlots; ++slot) {
    other_player = image[slot];
    if (image[slot].slot_free == 0 && PlainVirusName(image[slot]) == wanted) {
      found_flag = true;
      found_slot = static_cast<uint16_t>(slot);
    }
  }
  SendLineRaw("");
}

void StoreNewPlayerRecord() {
  FileLock lock(kScoresFile);
  ScoreImage image;
  LoadScoreImage(image);
  // Another node may have taken the slot while this caller typed a name.
  if (SlotInUse(image, player_slot)) {
    int free_slot = FirstFreeSlot(image);
    if (free_slot == 0) {
      WritePipedLine("");
      WritePipedLine("Sorry, Full Game Today! Maybe some other time!");
      DoorExit(0);
    }
    player_slot = static_cast<uint16_t>(free_slot);
  }
  image[player_slot] = outgoing;
  WriteScoreImage(image);
}

int OwnStoredSlot(const ScoreImage& image) {
  std::string handle = CallerHandle();
  if (SlotInUse(image, player_slot) && image[player_slot].handle.Get() == handle)
    return player_slot;
  // Another node's save has moved the records since this one was loaded.
  return SlotOfHandle(image, handle);
}

void SavePlayer() {
  ShowSortHeading();
  {
    FileLock lock(kScoresFile);
    ScoreImage image;
    LoadScoreImage(image);
    int own = OwnStoredSlot(image);
    if (own != 0) image[own].slot_free = 1;
    int slot = FirstFreeSlot(image);
    if (slot == 0) return;  // the player's record is gone and the game is full
    outgoing = player;
    outgoing.handle.Set(CallerHandle());
    outgoing.slot_free = 0;
    outgoing.last_day = today.day;
    outgoing.last_month = today.month;
    outgoing.last_year = today.year;
    image[slot] = outgoing;
    slot = SortScoreImage(image, slot);
    WriteScoreImage(image);
    player_slot = static_cast<uint16_t>(slot);
    player = image[slot];
  }
  WritePipedLine("");
}

bool ReadPlayerSlot(int slot, Player& out) {
  if (slot < 1 || slot > kPlayerSlots) return false;
  ScoreImage image;
  int present = 0;
  if (!LoadScoreImage(image, &present) || slot >= present) return false;
  out = image[slot];
  return true;
}

bool UpdatePlayerSlot(int slot, void (*change)(Player& stored, void* context),
                      void* context) {
  if (slot < 1 || slot > kPlayerSlots) return false;
  FileLock lock(kScoresFile);
  ScoreImage image;
  int present = 0;
  if (!LoadScoreImage(image, &present) || slot >= present) return false;
  change(image[slot], context);
  WriteScoreImage(image);
  return true;
}
