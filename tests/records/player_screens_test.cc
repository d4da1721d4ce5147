/*
 * Draws the stats view for a caller whose record was just stored and logged in, with further
 * figures set in memory before the draw. One test searches the text sent for the rows of figures;
 * the other reads the console to see where the pause left the cursor.
 */
#include "records/player_screens.h"

#include <gtest/gtest.h>

#include "door/local_console.h"
#include "tests/records/game_dir_fixture.h"

using PlayerScreensTest = GameDirTest;

namespace {

// The caller's record as loaded at the start of a visit.
void LogIn(const std::string& name) {
  Player p = GameDirTest::Virus("TESTER", name, 640);
  // Differs from the 640 given to Virus, so the Size row tells which of the two figures was drawn.
  p.size = 77;
  p.battles_left = 9;
  GameDirTest::WriteSlots({{1, p}});
  // A failed ASSERT only leaves LogIn; the test that called it goes on.
  ASSERT_EQ(LoginPlayer(), LoginResult::kFound);
}

}  // namespace

TEST_F(PlayerScreensTest, StatsViewShowsTheFigures) {
  LogIn("Statler");
  caller.user_name = "test CALLER";
  player.files_infected = 12;
  player.pods = 345;
  player.team = 3;
  player.mutation = 2;
  port.input = " ";
  ShowStats();
  std::string screen = Visible();
  const char* rows[] = {
      "  BBS Name: Test Caller          Battles Left: 9",
      "  Virus Name: Statler            Stealth Level: 1",
      "  Size: 77                       Attacks: 0",
      "  Files Infected: 12             Protoplasm Pods: 345",
      "  Team #: 3                      Charm: 0",
      "  Mutation Level: 2",
  };
  for (const char* row : rows) EXPECT_NE(screen.find(row), std::string::npos) << row;
}

// The stats pause stands right under the last figure, and erases itself.
TEST_F(PlayerScreensTest, StatsPauseWhereTheirTextEnds) {
  LogIn("Pager");
  port.input = " ";
  ShowStats();
  FlushOutput();
  EXPECT_EQ(ConsoleRowText(12).substr(0, 18), "  Mutation Level: ");
  EXPECT_EQ(ConsoleRowText(13), std::string(80, ' '));
  EXPECT_EQ(screen.cursor_row, 13);
  EXPECT_EQ(screen.cursor_column, 1);
}
