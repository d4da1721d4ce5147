// The daily maintenance pass and its stamp file maint.dat.
#pragma once

#include <string>
#include <vector>

#include "records/game.h"
#include "records/score_file.h"

inline const char kMaintFile[] = "maint.dat";

// Checks the stamp and runs the pass on the first visit of a new day. The
// check, the pass and the new stamp happen under the maint.dat lock, so two
// callers starting at once run the pass once; the report and its key pause
// come after the locks are released. A pass that dies part way (the stamp
// not yet written) is redone at the next start and completes once, with
// yesterday's news kept.
void CheckMaintenance();
// Writes today's day and month into maint.dat (fatal on failure).
void WriteMaintStamp();

// What the stamp asks for today: no pass, a pass for a new day of the same
// month, or a pass for a new month.
enum class MaintenanceDue { kNone, kNewDay, kNewMonth };
// Parses maint.dat's text: two lines, each a decimal number. False when a
// line holds no number.
bool ParseMaintStamp(const std::string& text, long& day, long& month);
MaintenanceDue DueFromStamp(long stored_day, long stored_month, int day, int month);

// The inactivity rule: saved in another month (or never) and today is past
// the 13th, or saved 15 days or more ago this month (an unsigned 16-bit
// difference, so a last_day after today, from an earlier year, deletes).
// A record last saved after today (the clock was set back after games on
// later dates) is never inactive: its player was here, whatever the clock
// says now.
bool InactiveTooLong(const Player& p, const GameDate& date);
// The player loop of the pass on an image: deletion, stealth level kept
// within 1..12, revival and the day's allowances, for every in-use record.
// Returns the report lines in slot order.
std::vector<std::string> MaintainImage(ScoreImage& image, const GameDate& date);
// Record 0 of the player file holds no player; its last_day, last_month
// and last_year carry the date of the last daily pass over the players, so
// a pass redone after a crash (before maint.dat was stamped) does not
// refill and report a second time. A pass dated after the given day counts
// as done too: the clock was set back, and that day's pass ran already (or
// its day is over).
bool PassDoneOn(const ScoreImage& image, const GameDate& date);
void MarkPassDone(ScoreImage& image, const GameDate& date);
// The pass under the scores.dat lock: the news day rolls over first, then
// the players are maintained, neither of them when record 0 says today's
// pass is done. A missing player file has no players to maintain.
std::vector<std::string> RunMaintenancePass();
