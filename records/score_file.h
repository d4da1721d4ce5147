// The in-memory image of scores.dat: all 101 records, read safely from a
// file of any size. Every change to the player file is a store
// (records/score_store), which writes the image back as a whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/player.h"

// A record of zero bytes marked free, as a new player file holds them.
Player FreePlayer();

// The size of a whole player file: its 101 records.
inline constexpr int64_t kScoresFileSize =
    int64_t{kPlayerRecords} * static_cast<int64_t>(kPlayerRecordSize);

// Reads a player file's bytes, at most its 101 records. False when it
// cannot be read (errno tells why) and, with errno EFBIG and nothing read,
// when it is longer than 101 records. size receives the file's size.
bool ReadScoreBytes(const std::string& name, std::string& bytes, int64_t& size);

// What is wrong with a player file of size bytes, longer than its 101
// records, and what the sysop does about it (one line, no prefix).
std::string OversizedScoresText(const std::string& name, int64_t size);

// An image of 101 free records.
ScoreImage BlankScoreImage();

// Reads scores.dat into image (always 101 records). Records a short file
// lacks, and a partial last record, read as free blank records, and the
// short size is logged once a visit. A file longer than 101 records is
// never read past them: the sysop log says what to do and the program ends
// with the fatal I/O error report (EFBIG), so nothing is stored over it.
// Returns false when the file does not exist; an existing file that cannot
// be read ends the program with the fatal I/O error report.
// records_present (optional) receives the number of whole records the file
// holds.
bool LoadScoreImage(ScoreImage& image, int* records_present = nullptr);

// The image of a player file's bytes (of any size, as LoadScoreImage reads
// them); records_present as there.
ScoreImage ScoreImageFromBytes(std::string_view bytes, int* records_present = nullptr);

// A player file of the wrong size, once a visit in the sysop log: the game
// goes on with the whole records it holds.
void NoteDamagedScores(int64_t size);
// Tests: a new visit in the same process, which has not logged a damaged
// player file yet.
void ForgetDamagedScoresNoteForTest();

// True when the slot holds a player (1..100 and slot_free 0).
bool SlotInUse(const ScoreImage& image, int slot);

// Lowest free slot from 1 upward, or 0 when all 100 are in use.
int FirstFreeSlot(const ScoreImage& image);

// The in-use slot whose handle equals the given one (already upper-cased),
// the highest such slot; 0 when there is none.
int SlotOfHandle(const ScoreImage& image, const std::string& handle);
