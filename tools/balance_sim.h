// The balance simulation: viruses that play the compiled target tables
// with the game's own battle rules, to show how long the climb takes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "combat/target.h"

using LevelTables = std::vector<std::vector<Target>>;  // [level - 1], record 0 dropped

// Reads level1.dat .. level12.dat of a game directory. False, with the
// fault in error, when one is missing, damaged or holds no target.
bool LoadLevelTables(const std::string& dir, LevelTables& tables, std::string& error);

struct SimOptions {
  uint64_t seed = 1;
  int viruses = 100;        // independent climbs averaged in the results
  int max_days = 3000;      // a climb that takes longer counts as stuck
  int top_level = 12;       // stop once this level is entered
  int days_at_top = 5;      // days played at level 12 for its fight figures
  bool encounters = true;   // the special files met while scanning
};

// Per level, summed over all viruses.
struct LevelFigures {
  int64_t fights_won = 0;
  int64_t fights_lost = 0;  // each lost fight is a death and ends the day
  int64_t rescues = 0;      // deaths turned away by mutation
  int reached_next = 0;     // viruses that rose from this level
  double days = 0;          // days spent at the level by those viruses
};

struct SimResult {
  LevelFigures levels[12];
  int viruses = 0;
  double total_days = 0;    // to enter the top level, summed over viruses
  int finished = 0;         // viruses that entered the top level
};

// Every virus starts as a new one (64 bytes, level 1) and plays its 15
// battles a day: it laughs back to full size before each fight, fights the
// drawn target until one side has no bytes, and rises a level (at most one
// a day, the riddle always answered) as soon as its maximum size reaches the
// next goal. A death ends the day. With encounters on, PROTO.POD pods are
// spent at VESTOR for mutation.
SimResult RunBalanceSimulation(const LevelTables& tables, const SimOptions& options);

// The table printed by zelsim and kept in the README.
std::string FormatBalanceTable(const SimResult& result, const SimOptions& options);
