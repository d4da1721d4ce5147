// The news at entry: today's listing, then yesterday's on request.
#include <gtest/gtest.h>

#include "community/news.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/harness_visit.h"

namespace {

using e2e::Door;
using e2e::GameDir;

void KnownCaller(GameDir& dir) {
  e2e::WritePlayers(dir, {{1, e2e::KnownPlayer("Tester", "Glop")}});
  e2e::WriteMaintStamp(dir);
  dir.InstallShippedData();
}

TEST(NewsAtEntry, ListsTodayAndOnRequestYesterday) {
  GameDir dir;
  KnownCaller(dir);
  dir.Write(kNewsFile,
            "hidden first line\r\n"
            "|13Glop|16|05 crawled out of the pond today|08!\r\n"
            "\r\n");
  dir.Write(kOldNewsFile, "also hidden\r\n|12An old story\r\n\r\n");
  Door door(dir);
  ASSERT_TRUE(e2e::PlayUntil(door, "esterday's News: ", {{"[Press Any Key]", " "}}));
  std::string listing = e2e::VisibleText(door.Output());
  EXPECT_NE(listing.find("Glop crawled out of the pond today!"), std::string::npos);
  EXPECT_EQ(listing.find("hidden first line"), std::string::npos);
  door.Send("y");
  ASSERT_TRUE(e2e::WaitForVisible(door, "Yesterday"));
  ASSERT_TRUE(e2e::WaitForVisible(door, "An old story"));
  ASSERT_TRUE(e2e::WaitForVisible(door, "[Press Any Key]"));
  EXPECT_EQ(e2e::VisibleText(door.Output()).find("also hidden"), std::string::npos);
  door.Hangup();
  door.WaitExit();
}

TEST(NewsAtEntry, SaysSoWhenThereIsNoOldNewsAndEnterContinues) {
  GameDir dir;
  KnownCaller(dir);
  dir.Write(kNewsFile, "\r\ntoday\r\n");
  {
    Door door(dir);
    ASSERT_TRUE(e2e::PlayUntil(door, "esterday's News: ", {{"[Press Any Key]", " "}}));
    door.Send("Y");
    ASSERT_TRUE(e2e::WaitForVisible(door, "Sorry, No old news available at this time."));
    door.Hangup();
    door.WaitExit();
  }
  Door door(dir);
  ASSERT_TRUE(e2e::PlayUntil(door, "esterday's News: ", {{"[Press Any Key]", " "}}));
  door.Send("\r");
  ASSERT_TRUE(e2e::WaitForVisible(door, "Continue"));
  ASSERT_TRUE(e2e::PlayUntil(door, e2e::kMainMenuPrompt, e2e::EntryAnswers()));
  door.Hangup();
  door.WaitExit();
}

TEST(NewsAtEntry, AFirstStartBeginsTheNewsDay) {
  GameDir dir;
  dir.InstallShippedData();
  Door door(dir);
  ASSERT_TRUE(e2e::EnterAsNewVirus(door, "Sludge"));
  door.Hangup();
  door.WaitExit();
  std::vector<std::string> lines = SplitTextLines(dir.Read(kNewsFile));
  ASSERT_GE(lines.size(), 18u);
  EXPECT_EQ(lines[13], "|07Todays Headline:");
  EXPECT_NE(std::string(dir.Read(kNewsFile)).find("Sludge"), std::string::npos);
}

}  // namespace
