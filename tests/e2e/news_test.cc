// The news at entry: today's listing, then yesterday's on request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "community/news.h"
#include "records/game.h"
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

// A caller on a node of its own: each node has its own drop file.
e2e::DoorOptions OnNode(int node, const std::string& alias, const std::string& faketime = "") {
  e2e::DoorOptions options = e2e::CallerOptions(alias, faketime);
  options.drop_file_name = "node" + std::to_string(node) + "door.sys";
  return options;
}

bool EnterSewers(Door& door) {
  if (!e2e::EnterAsKnownVirus(door)) return false;
  door.Send("S");
  return e2e::WaitForVisible(door, "[Sewers]");
}

// From the sewers menu: M, the line, and back at the menu.
bool Announce(Door& door, const std::string& text) {
  door.Send("M");
  if (!e2e::WaitForVisible(door, "-> ")) return false;
  door.Send(text + "\r");
  return e2e::WaitForVisible(door, "[Sewers]");
}

// Two nodes announcing at the same moments: every entry stays whole, its
// text under its own virus's name.
TEST(NewsOnTwoNodes, AnnouncementsNeverInterleave) {
  GameDir dir;
  dir.InstallShippedData();
  e2e::WritePlayers(dir, {{1, e2e::KnownPlayer("Tester", "Glop")},
                          {2, e2e::KnownPlayer("Other", "Blorp")}});
  e2e::WriteMaintStamp(dir);
  dir.Write(kNewsFile, "\r\n");
  Door first(dir, OnNode(1, "Tester"));
  Door second(dir, OnNode(2, "Other"));
  ASSERT_TRUE(EnterSewers(first));
  ASSERT_TRUE(EnterSewers(second));
  constexpr int kRounds = 8;
  for (int round = 0; round < kRounds; ++round) {
    first.Send("M");
    second.Send("M");
    ASSERT_TRUE(e2e::WaitForVisible(first, "-> "));
    ASSERT_TRUE(e2e::WaitForVisible(second, "-> "));
    // Both lines go out together; the two entries race for the file.
    first.Send("Glop speaks " + std::to_string(round) + "\r");
    second.Send("Blorp speaks " + std::to_string(round) + "\r");
    ASSERT_TRUE(e2e::WaitForVisible(first, "[Sewers]"));
    ASSERT_TRUE(e2e::WaitForVisible(second, "[Sewers]"));
  }
  first.Hangup();
  second.Hangup();
  first.WaitExit();
  second.WaitExit();
  std::vector<std::string> lines = SplitTextLines(dir.Read(kNewsFile));
  ASSERT_EQ(lines.size(), 1u + 3u * 2 * kRounds) << dir.Read(kNewsFile);
  int glop = 0, blorp = 0;
  for (size_t i = 1; i < lines.size(); i += 3) {
    std::string name = lines[i] == "|05Glop |13says|10:|07" ? "Glop" : "Blorp";
    if (name == "Blorp") { ASSERT_EQ(lines[i], "|05Blorp |13says|10:|07") << i; }
    EXPECT_EQ(lines[i + 1].rfind(name + " speaks ", 0), 0u) << lines[i + 1];
    EXPECT_EQ(lines[i + 2], "");
    (name == "Glop" ? glop : blorp)++;
  }
  EXPECT_EQ(glop, kRounds);
  EXPECT_EQ(blorp, kRounds);
}

// A caller playing across midnight while another node starts the new day:
// what was told before the day's pass is yesterday's news, what is told
// after it today's.
TEST(NewsOnTwoNodes, ANewsDayBegunByAnotherNodeAtMidnight) {
  GameDir dir;
  dir.InstallShippedData();
  e2e::WritePlayers(dir, {{1, e2e::KnownPlayer("Tester", "Glop", 'M', 21, 12, 2026)},
                          {2, e2e::KnownPlayer("Other", "Blorp", 'M', 21, 12, 2026)}});
  dir.Write("maint.dat", "21\r\n12\r\n");
  dir.Write(kNewsFile, NewsDayMark(GameDate{21, 12, 2026}) + "\r\n");
  Door late(dir, OnNode(1, "Tester", "@2026-12-21 23:59:40"));
  ASSERT_TRUE(EnterSewers(late));
  ASSERT_TRUE(Announce(late, "still the 21st"));
  // Midnight passes while the caller reads the sewers menu (a short
  // while: a long one would be the inactivity limit's).
  late.SetClock("@2026-12-22 00:00:05");
  // The doors of one game directory share its moved clock, which goes with
  // the door object that made it last: this one lives as long as the late.
  Door early(dir, OnNode(2, "Other", "@2026-12-22 00:00:10"));
  ASSERT_TRUE(e2e::PlayUntil(early, "Running Maintenance....", {{"[Press Any Key]", " "}},
                             {e2e::kMainMenuPrompt}));
  ASSERT_TRUE(e2e::PlayUntil(early, e2e::kMainMenuPrompt, e2e::EntryAnswers()));
  early.Hangup();
  early.WaitExit();
  ASSERT_TRUE(Announce(late, "now the 22nd"));
  late.Hangup();
  late.WaitExit();
  std::string old_news = dir.Read(kOldNewsFile), news = dir.Read(kNewsFile);
  EXPECT_TRUE(NewsBegunOn(old_news, GameDate{21, 12, 2026}));
  EXPECT_NE(old_news.find("still the 21st"), std::string::npos);
  EXPECT_EQ(old_news.find("now the 22nd"), std::string::npos);
  EXPECT_TRUE(NewsBegunOn(news, GameDate{22, 12, 2026}));
  EXPECT_NE(news.find("now the 22nd"), std::string::npos);
  EXPECT_EQ(news.find("still the 21st"), std::string::npos);
  EXPECT_EQ(dir.Read("maint.dat"), "22\r\n12\r\n");
}

}  // namespace
