// The Player record, one virus of scores.dat, and the three record buffers
// the game keeps for the whole run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <vector>

#include "records/pstring.h"

enum class NameVerdict;
struct ScoreFile;
struct FoundRecord;
struct ScoreSnapshot;

// The fields in their order in the record, with their offsets in the
// 815 bytes on disk; records/player_codec.cc reads and writes them there.
struct Player {
  PString<255> handle;        // 0: upper-cased BBS handle
  PString<255> virus_name;    // 256: may carry pipe codes
  uint8_t reserved_512[256];
  char gender;                // 768: 'M' or 'F'
  uint8_t reserved_769[2];
  uint8_t attacks_left;       // 771
  uint8_t reserved_772[5];
  int32_t size;               // 777: current size; <= 0 is death
  int32_t files_infected;     // 781
  uint8_t reserved_785[2];
  uint16_t pods;              // 787
  uint16_t last_day;          // 789
  uint16_t last_month;        // 791
  uint16_t last_year;         // 793
  uint8_t quiz_today;         // 795: the hidden quiz was opened today
  uint8_t flirted_today;      // 796
  uint8_t dead;               // 797
  uint8_t slot_free;          // 798
  uint8_t riddle_today;       // 799
  int32_t max_size;           // 800: full size, the ranking key
  uint8_t reserved_804[4];
  uint8_t team;               // 808
  uint8_t children;           // 809
  uint8_t charm;              // 810
  uint8_t maintained_day;     // 811: day of month of the last daily pass over it
  uint8_t mutation;           // 812
  uint8_t battles_left;       // 813
  uint8_t stealth_level;      // 814
};

constexpr size_t kPlayerRecordSize = 815;
// The record from its bytes on disk (bytes past a short buffer read as 0),
// and back: a record decoded and encoded again gives the same bytes.
Player DecodePlayer(std::string_view bytes);
std::string EncodePlayer(const Player& p);

// Slots 0..100 of the player file, all in memory. Record 0 is never used.
using ScoreImage = std::vector<Player>;

constexpr int kPlayerSlots = 100;              // slots 1..100; record 0 unused
constexpr int kPlayerRecords = kPlayerSlots + 1;
inline const char kScoresFile[] = "scores.dat";

// A record of zero bytes.
Player BlankPlayer();

// The player in play.
extern Player player;

// The caller's slot (1..100).
extern uint16_t player_slot;

// The player in play has a record in scores.dat: it was loaded or created
// this visit and has not been deleted since (by the daily pass on another
// node or by the sysop). Only then is there anything to store.
extern bool player_on_file;

// Creates an empty scores.dat when there is none, under its lock; true
// when it did (a new player file starts a new news day).
bool CreateMissingPlayerFile();

// What the login found for the caller.
enum class LoginResult {
  kFound,      // the caller's record is the player in play, the new day's reset applied
  kNewCaller,  // no record: player_slot is the first free slot, ready for
               // creation
  kGameFull,   // no record and no free slot
};
// Looks the caller's handle up in scores.dat (the highest slot in use that
// holds it). Writes nothing on the screen; what follows is the shell's.
LoginResult LoginPlayer();
// Tells a new caller that all 100 slots are taken and ends the visit.
[[noreturn]] void RefuseFullGame();
void LoadPlayer();
// The search of the attack, spy and transfer screens for a name as the
// caller typed it (FindVirusNamed): reads scores.dat once, then ends the
// caller's input line. Slot 0 when nobody has the name. snapshot
// (optional) receives the file as read, for the store that follows.
FoundRecord LookUpVirus(const std::string& typed, ScoreSnapshot* snapshot = nullptr);
// Stores the player in play: frees the record it was loaded from (or that
// creation wrote), places the copy in the lowest free slot, sorts, and
// replaces scores.dat atomically, all in one store. Leaves the player in
// play reloaded from its new slot and player_slot updated. Shows the sort's
// heading first.
void SavePlayer();
// The same store without a word on the screen and without waiting for
// anything: for a death, which is stored when it happens, and for every
// ending of a visit, where the caller's line may be gone. Nothing is stored
// when the player has no record on file. Returns whether it stored; stored
// (optional) receives the records as the store left them.
bool StorePlayer(ScoreImage* stored = nullptr);
// The player in play stored into a store's file, as StorePlayer stores it,
// so that a store changing other records too (an attack's defender, a
// transfer's receiver, the exchange's rename) writes the file once. Merges
// what another node changed in the caller's record (MergeStoredChanges).
// False, with nothing put, when the player has no record on file or it
// was deleted meanwhile.
bool StoreInPlayIn(ScoreFile& file);

// The caller's handle as stored: user_alias upper-cased.
std::string CallerHandle();
// The player in play as its record is stored: the caller's handle, in use,
// dated today.
Player StoredForm(const Player& p);
// A virus name as a search compares it: codes removed, upper-cased.
std::string PlainVirusName(const Player& p);
// A virus name as stored, fit for any screen or bulletin: its colours
// show, and a screen code or control byte in a name the game never wrote
// (an old or hand-edited scores.dat) shows as text or not at all. A name
// the game took comes out as it is. For display only: what is stored or
// compared stays the name itself.
std::string ShownVirusName(const Player& p);
// A record never saved that an older game wrote holds only what its
// new-player dialogue wrote first (name, gender, size 64, zeros elsewhere);
// when that visit was cut short the rest of the starting values were lost
// with it. Loading gives them back
// (level 1, maximum size 64, 15 battles, 1 attack, charm 1) so the virus
// does not go on with a maximum size of 0 that nothing would ever repair.
void RestoreStartingValues(Player& p);
// The flags a new day clears: dead, flirted_today, riddle_today and
// quiz_today.
void ClearDailyFlags(Player& p);
// Clears the daily flags when the record was last saved on another day of
// the month.
void ApplyNewDayReset(Player& p);
// New-player creation's first write: the new virus's record goes into the
// player slot, or into the first free slot when another node took that one
// meanwhile (player_slot follows); a full game refuses the caller. The name
// is judged again under the lock, since another node may have taken it
// while this caller chose a gender: kTaken then, and nothing is written.
NameVerdict StoreNewPlayerRecord(const Player& record);

// The exchange's rename: judges the name against the stored names (the
// caller's own record left out) and, when it is accepted, stores the player
// in play under it at once, in one store with what the rename cost, so
// that no other node can take the same name before this caller's next
// save, and a visit cut short keeps neither the name without its price nor
// the price without the name.
NameVerdict ChangeStoredName(const std::string& name);

// Carries into the player in play what another node changed in its stored
// record since it was loaded (before: as loaded or last stored, now: as
// stored at the save): pods and mutation as differences; maximum size as a
// difference, which also moves the size (a defender who won a fight on
// another node grows by the bytes taken, as the game's rules give them),
// size never above maximum size; a death or enslavement; a name the sysop
// changed; and the daily pass (revival, the day's allowances refilled, the
// daily flags cleared), told by the record's maintained_day. Returns
// whether the daily pass ran in between.
bool MergeStoredChanges(Player& in_play, const Player& before,
                        const Player& now);
