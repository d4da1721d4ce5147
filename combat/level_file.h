// Reading the sysop's record files safely: the level tables
// (level1.dat .. level12.dat) and riddles.dat. Only whole records are read;
// a partial record at the end of a file does not count, and the string
// fields are read through PString, which never reads past a field.
#pragma once

#include <cstdint>

#include "combat/riddle.h"
#include "combat/target.h"

// The most targets drawn from one level file: far more than any table the
// sysop writes; the records of a bigger (damaged) file past this many are
// never drawn.
constexpr int32_t kMostTargets = 65535;
// The most riddles riddles.dat holds: the game counts its records in 8
// bits, record 0 unused.
constexpr int kMostRiddles = 254;
// The targets that can be drawn from a level file (records 1 .. K-1, at
// most kMostTargets): 0 when it holds only record 0 or less; -1 when the
// file cannot be used, errno telling why (ENOENT missing, EISDIR a
// directory in its place, kNotRegularFile a FIFO, device or socket).
int32_t CountTargets(int level);
// Reads target record index; false when the file cannot be read (errno
// tells why) or the record is not all there (errno EIO).
bool ReadTarget(int level, int32_t index, Target& out);

inline const char kRiddlesFile[] = "riddles.dat";
// The riddles that can be asked (records 1 .. K-1, with K at most 255, the
// most the record count holds); 0 when the file holds none (errno 0) or
// cannot be used (errno as CountTargets).
int CountRiddles();
bool ReadRiddle(int index, Riddle& out);
