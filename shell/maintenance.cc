// Daily maintenance: once per day and month, on the first visit, the news
// day rolls over, long-absent players are freed, every virus is revived and
// the allowances refilled.
#include "shell/maintenance.h"

#include <cctype>
#include <cerrno>

#include "community/mail.h"
#include "community/news.h"
#include "door/door.h"
#include "door/game_settings.h"
#include "door/sysop_log.h"
#include "league/league_exchange.h"
#include "league/league_store.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "records/game.h"
#include "records/player.h"
#include "records/score_store.h"

namespace {

// One decimal number alone on a line (blanks around it allowed).
bool ParseNumberLine(const std::string& line, long& value) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  size_t digits_start = i;
  value = 0;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) {
    if (i - digits_start >= 9) return false;  // no stamp is that long
    value = value * 10 + (line[i] - '0');
    ++i;
  }
  if (i == digits_start) return false;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
  return i == line.size();
}

// Whether the record's last save is dated after the given day (year first).
bool SavedAfter(const Player& p, const GameDate& date) {
  if (p.last_year != date.year) return p.last_year > date.year;
  if (p.last_month != date.month) return p.last_month > date.month;
  return p.last_day > date.day;
}

// The pass in the sysop log: who was deleted, how many came back to life.
void LogMaintenancePass(const ScoreImage& before, const ScoreImage& after) {
  int deleted = 0, revived = 0;
  std::string names;
  for (int slot = 1; slot <= kPlayerSlots; ++slot) {
    if (before[slot].slot_free != 0) continue;
    if (before[slot].dead != 0) ++revived;
    if (after[slot].slot_free == 0) continue;
    ++deleted;
    names += (names.empty() ? ": " : ", ") + LogSafeText(before[slot].virus_name.Get());
  }
  LogEvent("maintenance: " + std::to_string(deleted) + " players deleted" + names + "; " +
           std::to_string(revived) + " revived");
}

}  // namespace

bool ParseMaintStamp(const std::string& text, long& day, long& month) {
  size_t first_end = text.find('\n');
  if (first_end == std::string::npos) return false;
  std::string first = text.substr(0, first_end);
  size_t second_end = text.find('\n', first_end + 1);
  std::string second = text.substr(first_end + 1, second_end == std::string::npos
                                                       ? std::string::npos
                                                       : second_end - first_end - 1);
  return ParseNumberLine(first, day) && ParseNumberLine(second, month);
}

MaintenanceDue DueFromStamp(long stored_day, long stored_month, int day, int month) {
  if (stored_month != month) return MaintenanceDue::kNewMonth;
  if (stored_day != day) return MaintenanceDue::kNewDay;
  return MaintenanceDue::kNone;
}

bool InactiveTooLong(const Player& p, const GameDate& date) {
  if (SavedAfter(p, date)) return false;
  if (game_settings.IdleDaysSet()) {
    // The sysop's count of calendar days; a virus never saved counts as
    // absent for ever, as the game's own rule deletes it too.
    if (game_settings.idle_virus_days == 0) return false;
    if (p.last_year == 0) return true;
    return DayNumber(date.year, date.month, date.day) -
               DayNumber(p.last_year, p.last_month, p.last_day) >=
           game_settings.idle_virus_days;
  }
  if (p.last_month != date.month) return date.day > 13;
  uint16_t absent = static_cast<uint16_t>(date.day - p.last_day);
  return absent > 14;
}

std::vector<std::string> MaintainImage(ScoreImage& image, const GameDate& date) {
  std::vector<std::string> report;
  for (int slot = 1; slot <= kPlayerSlots; ++slot) {
    Player& p = image[slot];
    if (p.slot_free != 0) continue;
    if (InactiveTooLong(p, date)) {
      p.slot_free = 1;
      report.push_back("|04" + ShownVirusName(p) + "|12 deleted.");
    }
    // Levels are gained only through riddles; a damaged level is brought
    // back into the range the game knows.
    if (p.stealth_level < 1) p.stealth_level = 1;
    if (p.stealth_level > 12) p.stealth_level = 12;
    bool was_dead = p.dead != 0;
    ClearDailyFlags(p);
    if (was_dead) report.push_back("|02" + ShownVirusName(p) + " returned from the dead.");
    p.attacks_left = p.stealth_level;
    p.battles_left = static_cast<uint8_t>(game_settings.battles_per_day);
    // Tells a visit that began before this pass, at its save, that the
    // record has been through the new day's pass since it was loaded.
    p.maintained_day = static_cast<uint8_t>(date.day);
  }
  return report;
}

bool PassDoneOn(const ScoreImage& image, const GameDate& date) {
  const Player& mark = image[0];
  if (mark.last_year != date.year) return mark.last_year > date.year;
  if (mark.last_month != date.month) return mark.last_month > date.month;
  return mark.last_day >= date.day;
}

void MarkPassDone(ScoreImage& image, const GameDate& date) {
  image[0].last_day = date.day;
  image[0].last_month = date.month;
  image[0].last_year = date.year;
}

std::vector<std::string> RunMaintenancePass() {
  // Each step below is done once whatever moment an earlier run of the
  // same day's pass died at: the rollover knows a news file begun today,
  // the player step finds its own mark in record 0 (written in the same
  // atomic replace as its work), and only then is maint.dat stamped.
  // The mark also holds back a day whose pass already ran when the clock
  // was set back and put right again (or a day before it): neither the
  // news nor the players go through a second pass.
  std::vector<std::string> report;
  ChangeScores([&](ScoreFile& file) {
    const bool done = file.existed && PassDoneOn(file.image, today);
    if (!done) NewsDayRollover();
    if (!file.existed) return;
    if (!done) {
      ScoreImage before = file.image;
      report = MaintainImage(file.image, today);
      MarkPassDone(file.image, today);
      LogMaintenancePass(before, file.image);
      file.changed = true;
    }
    // Mail to viruses no longer in the game is freed; done again on a
    // redone pass, which frees nothing more.
    std::vector<std::string> names;
    for (int slot = 1; slot <= kPlayerSlots; ++slot)
      if (SlotInUse(file.image, slot)) names.push_back(file.image[slot].virus_name.Get());
    FreeMailNobodyCanRead(names);
  });
  return report;
}

void WriteMaintStamp() {
  std::string text = std::to_string(today.day) + "\r\n" + std::to_string(today.month) + "\r\n";
  int error = ReplaceFile(kMaintFile, text);
  if (error != 0) FatalIoError(error, kMaintFile);
}

void CheckMaintenance() {
  MaintenanceDue due = MaintenanceDue::kNone;
  bool stamped = false;
  std::vector<std::string> report;
  {
    FileLock lock(kMaintFile);
    // The stamp is two short number lines: what lies past the first few
    // kilobytes of a damaged file is no part of it, and is not read.
    std::string text;
    if (ReadFileHead(kMaintFile, 4096, text)) {
      long stored_day = 0, stored_month = 0;
      if (!ParseMaintStamp(text, stored_day, stored_month)) FatalIoError(EINVAL, kMaintFile);
      due = DueFromStamp(stored_day, stored_month, today.day, today.month);
      stamped = true;
    } else if (errno != ENOENT) {
      FatalIoError(errno, kMaintFile);
    }
    if (due != MaintenanceDue::kNone) {
      report = RunMaintenancePass();
    }
    // A start with no pass due writes nothing.
    if (due != MaintenanceDue::kNone || !stamped) WriteMaintStamp();
  }
  if (due == MaintenanceDue::kNone) return;
  // The league's part, after the players' (its export carries the revived
  // viruses) and after the lock: in a process of its own, so no caller
  // waits for it.
  StartLeagueDailyPass();
  BlankLines(1);
  WritePipedLine(due == MaintenanceDue::kNewMonth ? "|03Running Daily Maintenance|15...."
                                                   : "|03Running Maintenance|15....");
  for (const std::string& line : report) WritePipedLine(line);
  PressAnyKey();
}
