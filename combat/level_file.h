// Reading the sysop's record files safely: the level tables
// (level1.dat .. level12.dat) and riddles.dat. Only whole records are read;
// a partial record at the end of a file does not count, and the string
// fields are read through PString, which never reads past a field.
#pragma once

#include <cstdint>

#include "combat/riddle.h"
#include "combat/target.h"

// The targets that can be drawn from a level file (records 1 .. K-1): 0 when
// it holds only record 0 or less; -1 when the file does not exist.
int32_t CountTargets(int level);
// Reads target record index; false when the file is missing or the record
// is not all there.
bool ReadTarget(int level, int32_t index, Target& out);

inline const char kRiddlesFile[] = "riddles.dat";
// The riddles that can be asked (records 1 .. K-1, with K at most 255, the
// most the record count holds); 0 when the file is missing or holds none.
int CountRiddles();
bool ReadRiddle(int index, Riddle& out);
