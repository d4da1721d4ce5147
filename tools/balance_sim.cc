/*
 * Plays simulated viruses through the level tables under the game's battle rules and turns the
 * tallies into a text table. LoadLevelTables has to fill the tables first. RunBalanceSimulation
 * then points the game's random hook at a seeded generator and runs one Climb after another, each
 * adding the outcomes of its Fights to one shared SimResult. FormatBalanceTable divides those sums
 * into averages. The hook and the generator pointer are globals, so two runs must not overlap.
 */
#include "tools/balance_sim.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "combat/battle_rules.h"
#include "combat/growth.h"
#include "platform/files.h"
#include "records/game.h"
#include "records/le_fields.h"
#include "tools/data_files.h"

namespace {

// Points at the generator local to RunBalanceSimulation and is null outside a run, when SimRandom
// must not be called with a positive range.
std::mt19937_64* sim_generator = nullptr;

int32_t SimRandom(int32_t n) {
  if (n <= 0) return 0;
  return static_cast<int32_t>(std::uniform_int_distribution<int32_t>(0, n - 1)(*sim_generator));
}

struct Virus {
  int32_t size = 64, max_size = 64;
  int level = 1;
  uint8_t mutation = 0;
  uint16_t pods = 0;
};

// The special files of a scanning draw; true when one was met. Only pods
// and mutation matter to the climb: a pod is kept, VESTOR gets it.
bool MeetSpecialFile(Virus& v) {
  switch (EncounterForDraw(Random(200) + 1)) {
    case Encounter::kProtoPod:
      if (Random(30) == 13) {
        v.pods = 0;
      } else {
        v.pods = AddToWord(v.pods, 1);
      }
      return true;
    case Encounter::kVestor:
      if (v.pods > 0 && v.mutation < 255) {
        --v.pods;
        ++v.mutation;
      }
      return true;
    case Encounter::kMirabeth:
      return true;
    case Encounter::kNone:
      break;
  }
  return false;
}

enum class Outcome { kWon, kDied, kEncounter };

// target is a copy, so the bytes knocked off it here leave the level table whole for later fights.
Outcome Fight(Virus& v, Target target, bool encounters, LevelFigures& figures) {
  // A file met here takes the place of the battle: nothing is fought, and Climb counts neither a
  // win nor a loss.
  if (encounters && MeetSpecialFile(v)) return Outcome::kEncounter;
  bool big = IsBigTarget(v.max_size, target.bytes);
  while (target.bytes > 0 && v.size > 0) {
    switch (BlowForDraw(Random(10))) {
      case Blow::kTargetStrikes:
        v.size -= TargetDamage(target.bytes, big);
        if (v.size < 1) {
          if (!RescueSucceeds(v.mutation)) return Outcome::kDied;
          ++figures.rescues;
          v.size = v.max_size;
          --v.mutation;
        }
        break;
      case Blow::kPlayerStrikes:
        target.bytes -= PlayerDamage(v.max_size);
        break;
      default:
        break;
    }
  }
  // Sizes stay within signed 32 bits however long a virus keeps winning.
  v.max_size = AddBytes(v.max_size, target.reward_bytes);
  v.size = AddBytes(v.size, target.reward_bytes);
  // After a win a second draw can still bring a pod or a mutation, but the battle counts as won
  // either way.
  if (encounters) MeetSpecialFile(v);
  return Outcome::kWon;
}

bool GoalMet(const Virus& v) {
  // goal_table is indexed by level - 1, so [v.level] is the next level's goal; testing the level
  // first keeps the index in range at the last level.
  return v.level < kStealthLevels && v.max_size >= goal_table[v.level].size;
}

void Climb(const LevelTables& tables, const SimOptions& o, SimResult& result) {
  Virus v;
  double entered = 0;  // in days, when the current level was entered
  int top_days = 0;
  for (int day = 0; day < o.max_days; ++day) {
    bool grown_today = false;
    // Counts the days that begin at the top level: with days_at_top 5, the sixth such day ends the
    // climb. The rest of the day of arrival is played too but not counted.
    if (v.level >= o.top_level && ++top_days > o.days_at_top) break;
    for (int battle = 0; battle < 15; ++battle) {
      if (!grown_today && v.level < o.top_level && GoalMet(v)) {
        // Each battle is a fifteenth of a day: a rise before battle 6 of day 3, both counted from
        // 0, gives 3.4.
        double now = day + battle / 15.0;
        LevelFigures& f = result.levels[v.level - 1];
        f.days += now - entered;
        ++f.reached_next;
        entered = now;
        ++v.level;
        grown_today = true;
        if (v.level == o.top_level) {
          result.total_days += now;
          ++result.finished;
        }
      }
      v.size = v.max_size;  // laughing heals to full size
      const std::vector<Target>& table = tables[v.level - 1];
      const Target& target = table[Random(static_cast<int32_t>(table.size()))];
      LevelFigures& figures = result.levels[v.level - 1];
      Outcome outcome = Fight(v, target, o.encounters, figures);
      if (outcome == Outcome::kWon) ++figures.fights_won;
      if (outcome == Outcome::kDied) {
        ++figures.fights_lost;
        // Only the rest of the day is lost: level, maximum size, mutation and pods carry over to
        // the next.
        break;
      }
    }
  }
}

std::string Days(double days) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", days);
  return buffer;
}

}  // namespace

bool LoadLevelTables(const std::string& dir, LevelTables& tables, std::string& error) {
  tables.assign(kStealthLevels, {});
  for (int level = 1; level <= kStealthLevels; ++level) {
    std::string path = (dir.empty() ? "" : dir + "/") + LevelFileName(level);
    std::string bytes;
    int64_t size = 0;
    const size_t limit = InstalledByteLimit(DataKind::kLevel);
    if (!ReadFileHead(path, limit + 1, bytes, &size)) {
      error = path + ": cannot read";
      return false;
    }
    // Record 0 is dropped below, so a file needs two records to yield one target.
    if (size > static_cast<int64_t>(limit) || bytes.size() % kTargetRecordSize != 0 ||
        bytes.size() < 2 * kTargetRecordSize) {
      error = path + ": damaged or holds no target";
      return false;
    }
    std::vector<Target> records = DecodeRecords(bytes, kTargetRecordSize, DecodeTarget);
    tables[level - 1].assign(records.begin() + 1, records.end());  // record 0 holds no target
  }
  return true;
}

SimResult RunBalanceSimulation(const LevelTables& tables, const SimOptions& options) {
  // The climbs draw from this one generator in turn, so a virus's luck depends on those before it,
  // and the same seed repeats a run.
  std::mt19937_64 generator(options.seed);
  int32_t (*saved_hook)(int32_t) = random_hook;
  sim_generator = &generator;
  random_hook = SimRandom;
  SimResult result;
  result.viruses = options.viruses;
  for (int i = 0; i < options.viruses; ++i) Climb(tables, options, result);
  random_hook = saved_hook;
  sim_generator = nullptr;
  return result;
}

std::string FormatBalanceTable(const SimResult& r, const SimOptions& o) {
  std::string out = "Level  Goal to enter    Fights won  Fights lost (deaths)  Saved by mutation  Days at level\n";
  char line[160];
  for (int level = 1; level <= o.top_level && level <= kStealthLevels; ++level) {
    const LevelFigures& f = r.levels[level - 1];
    double per = 1.0 / (r.viruses > 0 ? r.viruses : 1);
    // Fights are averaged over all viruses, days only over those that rose: 30 days among 4 risers
    // gives 7.5, even if 100 viruses played.
    std::string days = level == o.top_level ? "-"
                       : f.reached_next == 0 ? "not reached"
                                             : Days(f.days / f.reached_next);
    std::snprintf(line, sizeof line, "%5d  %13d  %10.1f  %20.1f  %17.1f  %13s\n", level,
                  goal_table[level - 1].size, f.fights_won * per, f.fights_lost * per,
                  f.rescues * per, days.c_str());
    out += line;
  }
  std::snprintf(line, sizeof line,
                "%d of %d viruses reached level %d, in %s days on average (%.1f weeks).\n",
                r.finished, r.viruses, o.top_level,
                Days(r.finished ? r.total_days / r.finished : 0).c_str(),
                r.finished ? r.total_days / r.finished / 7 : 0.0);
  out += line;
  return out;
}
