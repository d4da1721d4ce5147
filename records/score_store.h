// The one way a change reaches scores.dat: a store takes the scores.dat
// lock, loads the file once, lets its change find and change records in
// memory, and replaces the file once, atomically. The top list bulletins
// follow after the lock is released, and only when the ranking changed.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "records/score_file.h"

// The player file as a store holds it while the change runs.
struct ScoreFile {
  std::string path;          // the player file (scores.dat for the game)
  ScoreImage image;          // all 101 records
  bool existed = false;      // the file was there (else the image is blank)
  int records_present = 0;   // whole records the file holds
  bool changed = false;      // something to write: PutRecord sets it
  // The tools' repairs: a short file stays as short as it is, its partial
  // last record included, so only the bytes of the repair change. The game
  // writes all 101 records.
  bool keep_length = false;
  std::string partial_tail;  // a short file's partial last record
};

// A record found by a store: its slot (0 for none) and a copy of it.
struct FoundRecord {
  int slot = 0;
  Player record;
};

// The in-use record whose virus name, its codes removed, is name as a
// caller typed it (any letter case; codes typed are no part of any name),
// the highest such slot; the record of own_handle (upper-cased) is left out
// unless it is "".
FoundRecord FindVirusNamed(const ScoreImage& image, std::string_view name,
                           const std::string& own_handle = "");
// The in-use record with the handle (upper-cased), the highest such slot.
FoundRecord FindHandle(const ScoreImage& image, const std::string& handle);
// A slot the file holds a whole record for (1..100).
bool SlotOnFile(const ScoreFile& file, int slot);
// Puts a record into a slot (1..100) of the file being changed.
void PutRecord(ScoreFile& file, int slot, const Player& record);

// What a store did.
struct StoreReport {
  int error = 0;                 // the tools' stores: errno of a failed read or write
  int64_t size = 0;              // the file's size as read (the tools' message of a big file)
  bool existed = false;          // the file was there when the store began
  bool written = false;          // the file was replaced
  bool ranking_changed = false;  // what the top list shows changed (or a new file)
  int bulletin_error = 0;        // the tools' stores: errno of top list bulletins not written
  ScoreImage image;              // the records as stored (or as read, when unchanged)
};

// Which file a path names at one moment: each atomic replace makes a new
// one, and a change in place moves its change time.
struct FileIdentity {
  bool known = false;
  dev_t device = 0;
  ino_t inode = 0;
  struct timespec changed {};
};

// scores.dat as read outside any store (a lookup before a dialogue), with
// the identity of the file it was read from. A store given it takes these
// records instead of reading the file again when the file is still that
// one, so a lookup and the store after it read the file once.
struct ScoreSnapshot {
  FileIdentity identity;  // not known when the file changed during the read
  bool existed = false;
  int records_present = 0;
  ScoreImage image;
};
// Reads scores.dat as LoadScoreImage does, with its identity.
ScoreSnapshot ReadScoreSnapshot();

using ScoreChange = std::function<void(ScoreFile& file)>;

// The game's store on scores.dat in the game directory. A missing file
// reads as blank records (existed false) and is written only when the
// change changes something. A file that cannot be read or written ends the
// program with the fatal I/O error report, so nothing is stored over it.
// known (optional): the file as read by a lookup before the store.
StoreReport ChangeScores(const ScoreChange& change, const ScoreSnapshot* known = nullptr);
// The sysop tools' store on a player file anywhere: a file that cannot be
// read (a missing one included) or written is no store, its errno in the
// report, and the change is not called for a file that cannot be read. The
// top list bulletins are those of the bulletins folder beside the file,
// when there is one.
StoreReport ChangeScoreFileAt(const std::string& path, const ScoreChange& change);
// The bulletins folder beside a player file: bulletins/ in its folder.
std::string BulletinFolderOf(const std::string& path);

// Writes the image as the whole player file through a store (the tests'
// and the sysop's way to lay out a file); the top list bulletins follow.
void WriteScoreImage(const ScoreImage& image);
