/*
 * Checks the balance simulator on the shipped level data and on hand-made tables. The shipped data
 * is compiled into a temporary directory and loaded from there, then RunBalanceSimulation plays a
 * number of viruses through the levels and the tests judge its per-level and total figures.
 * Element level - 1 of the tables and of the results belongs to that level.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "combat/growth.h"
#include "tests/tools/tools_fixture.h"
#include "tools/balance_sim.h"
#include "tools/data_dir.h"

namespace {

LevelTables ShippedTables() {
  TempGameDir game;
  std::vector<std::string> messages;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that returns one.
  EXPECT_TRUE(CompileDirectory(tools_test::DataDir(), game.path(), messages));
  LevelTables tables;
  std::string error;
  EXPECT_TRUE(LoadLevelTables(game.path(), tables, error)) << error;
  return tables;
}

// The shipped targets make a climb that every virus finishes, that gets
// longer level by level, and that takes weeks of daily play.
TEST(BalanceSimulation, ShippedDataIsClimbableAndSlowsDownLevelByLevel) {
  LevelTables tables = ShippedTables();
  ASSERT_EQ(tables.size(), 12u);
  SimOptions options;
  options.seed = 2026;
  options.viruses = 40;
  SimResult result = RunBalanceSimulation(tables, options);
  EXPECT_EQ(result.finished, options.viruses);
  double previous = 0;
  // Stops at 11 because level 12 is the last and has no next level to reach.
  for (int level = 1; level <= 11; ++level) {
    const LevelFigures& f = result.levels[level - 1];
    // Also guards the division below: with no virus through, the mean would divide by zero.
    ASSERT_EQ(f.reached_next, options.viruses) << "level " << level;
    double days = f.days / f.reached_next;
    EXPECT_GT(days, previous) << "level " << level;
    EXPECT_GT(f.fights_won, 0) << "level " << level;
    previous = days;
  }
  // Mean weeks per virus: 2240 days in total over 40 viruses is 56 days each, or 8 weeks. The
  // bounds allow 42 to 84 days.
  double weeks = result.total_days / result.finished / 7;
  EXPECT_GE(weeks, 6);
  EXPECT_LE(weeks, 12);
  // Later levels are a challenge: deaths happen there.
  EXPECT_GT(result.levels[10].fights_lost, 0);
}

TEST(BalanceSimulation, AnUnbeatableLevelIsReportedAsNotReached) {
  LevelTables tables(12);
  for (int level = 1; level <= 12; ++level) {
    Target t{};
    // Far beyond what rewards of 64 bytes can reach in 30 days, yet still within a 32-bit int.
    t.bytes = level == 2 ? 2000000000 : 10;
    t.reward_bytes = 64;
    tables[level - 1].push_back(t);
  }
  SimOptions options;
  options.viruses = 3;
  options.max_days = 30;
  SimResult result = RunBalanceSimulation(tables, options);
  EXPECT_EQ(result.levels[0].reached_next, 3);
  EXPECT_EQ(result.levels[1].reached_next, 0);
  EXPECT_EQ(result.levels[1].fights_won, 0);
  // 3 viruses losing once on each of 30 days make 90, which holds only if level 1 is cleared on
  // the first day.
  EXPECT_EQ(result.levels[1].fights_lost, 3 * 30);  // one death a day
  EXPECT_EQ(result.finished, 0);
  std::string table = FormatBalanceTable(result, options);
  EXPECT_NE(table.find("not reached"), std::string::npos) << table;
  EXPECT_NE(table.find("0 of 3 viruses reached level 12"), std::string::npos) << table;
}

TEST(BalanceSimulation, TheSameSeedGivesTheSameFigures) {
  LevelTables tables = ShippedTables();
  SimOptions options;
  options.viruses = 3;
  std::string a = FormatBalanceTable(RunBalanceSimulation(tables, options), options);
  std::string b = FormatBalanceTable(RunBalanceSimulation(tables, options), options);
  EXPECT_EQ(a, b);
}

TEST(LoadLevelTables, RefusesALevelFileWithoutTargets) {
  TempGameDir game;
  std::vector<std::string> messages;
  ASSERT_TRUE(CompileDirectory(tools_test::DataDir(), game.path(), messages));
  // Overwrites one compiled file with zeros, so the other levels stay valid and the error has to
  // name this one.
  game.Write("level5.dat", std::string(776, '\0'));
  LevelTables tables;
  std::string error;
  EXPECT_FALSE(LoadLevelTables(game.path(), tables, error));
  EXPECT_NE(error.find("level5.dat"), std::string::npos) << error;
}

}  // namespace
