// Whole visits through the real binary: creation, the stored record, login
// by handle, mail between two visits, and the daily maintenance on a moved
// clock.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "tests/e2e/harness.h"
#include "tests/e2e/harness_visit.h"
#include "tests/records/file_events.h"

namespace e2e {
namespace {

TEST(VisitRecords, FirstCallerCreatesAVirusAndQuits) {
  GameDir dir;
  dir.InstallShippedData();
  {
    Door door(dir, CallerOptions("Gooey Caller", "@2026-12-22 10:00:00"));
    ASSERT_TRUE(EnterAsNewVirus(door, "|10Sl|02ime", 'F')) << VisibleText(door.Output());
    ASSERT_TRUE(QuitFromMainMenu(door)) << VisibleText(door.Output());
  }
  std::string bytes = dir.Read("scores.dat");
  ASSERT_EQ(bytes.size(), 101u * 815u);
  std::vector<Player> players = ReadPlayers(dir);
  const Player& p = players[1];
  EXPECT_EQ(p.handle.Get(), "GOOEY CALLER");
  EXPECT_EQ(p.virus_name.Get(), "|10Sl|02ime");
  EXPECT_EQ(p.gender, 'F');
  EXPECT_EQ(p.slot_free, 0);
  for (int slot = 2; slot <= 100; ++slot) EXPECT_EQ(players[slot].slot_free, 1) << slot;
  // The stored fields at their offsets in the file.
  auto r = [&bytes](size_t offset) { return static_cast<unsigned char>(bytes[815 + offset]); };
  struct Byte {
    int offset, value;
  };
  const Byte expected[] = {{0, 12},  {1, 'G'},   {256, 11}, {768, 'F'}, {771, 1},  {777, 64},
                           {778, 0}, {789, 22},  {791, 12}, {793, 2026 & 0xFF},
                           {794, 2026 >> 8}, {797, 0}, {798, 0}, {800, 64}, {810, 1},
                           {813, 15}, {814, 1}};
  for (const Byte& b : expected) EXPECT_EQ(r(b.offset), b.value) << "offset " << b.offset;
  EXPECT_NE(dir.Read("zelvina.nws").find("|13|10Sl|02ime|16|05 crawled out of the pond today|08!"),
            std::string::npos);
  EXPECT_NE(dir.Read("mail.dat").find("quillon"), std::string::npos);

  // The next visit finds the virus whatever the letter case of the alias.
  Door again(dir, CallerOptions("gOOEY cALLER", "@2026-12-22 18:00:00"));
  ASSERT_TRUE(EnterAsKnownVirus(again)) << VisibleText(again.Output());
  EXPECT_NE(VisibleText(again.Output()).find("Slime"), std::string::npos);
  ASSERT_TRUE(QuitFromMainMenu(again));
  int in_use = 0;
  for (const Player& q : ReadPlayers(dir)) in_use += q.slot_free == 0;
  EXPECT_EQ(in_use, 1);
}

TEST(VisitRecords, DecliningStoresNothing) {
  GameDir dir;
  dir.InstallShippedData();
  Door door(dir);
  ASSERT_TRUE(PlayUntil(door, "Do you want to become a virus? ", EntryAnswers()));
  door.Send("N");
  ASSERT_TRUE(WaitForVisible(door, "did not want to play with you either!!!"));
  EXPECT_EQ(door.WaitExit(), 0);
  for (const Player& p : ReadPlayers(dir)) EXPECT_EQ(p.slot_free, 1);
  EXPECT_EQ(dir.Read("mail.dat").find("Welcome!"), std::string::npos);
}

TEST(VisitRecords, KnownCallerIsFoundWhateverTheLetterCase) {
  GameDir dir;
  dir.InstallShippedData();
  WritePlayers(dir, {{4, KnownPlayer("Mixed Case", "Oozer")}});
  WriteMaintStamp(dir);
  Door door(dir, CallerOptions("mIXED cASE"));
  ASSERT_TRUE(EnterAsKnownVirus(door)) << VisibleText(door.Output());
  door.Send("V");
  EXPECT_TRUE(WaitForVisible(door, "Virus Name: Oozer"));
  door.Send(" ");
  ASSERT_TRUE(WaitForVisible(door, kMainMenuPrompt));
  ASSERT_TRUE(QuitFromMainMenu(door));
  std::vector<Player> players = ReadPlayers(dir);
  int count = 0;
  for (const Player& p : players) count += p.slot_free == 0;
  EXPECT_EQ(count, 1);
  EXPECT_EQ(players[1].handle.Get(), "MIXED CASE");
}

TEST(VisitRecords, MailSentInOneVisitIsReadAndAnsweredInTheNext) {
  GameDir dir;
  dir.InstallShippedData();
  WritePlayers(dir, {{1, KnownPlayer("Alice", "Alicia")}, {2, KnownPlayer("Bob", "Bobby")}});
  WriteMaintStamp(dir);
  {
    Door door(dir, CallerOptions("Alice"));
    ASSERT_TRUE(EnterAsKnownVirus(door));
    door.Send("W");
    ASSERT_TRUE(WaitForVisible(door, "Send mail to whom? "));
    door.Send("bObBy\r");
    ASSERT_TRUE(WaitForVisible(door, "Message Topic: "));
    door.Send("Pond party\r");
    ASSERT_TRUE(WaitForVisible(door, "You have 15 lines."));
    door.Send("Come to the pond tonight\r\r");
    ASSERT_TRUE(WaitForVisible(door, "Mail sent!")) << VisibleText(door.Output());
    door.Send(" ");
    ASSERT_TRUE(WaitForVisible(door, kMainMenuPrompt));
    ASSERT_TRUE(QuitFromMainMenu(door));
  }
  {
    Door door(dir, CallerOptions("Bob"));
    std::vector<Answer> answers = EntryAnswers();
    answers.erase(answers.begin() + 2);  // the mail gets an answer here
    ASSERT_TRUE(PlayUntil(door, "Come to the pond tonight", answers)) << VisibleText(door.Output());
    ASSERT_TRUE(WaitForVisible(door, "End of message command: "));
    door.Send("R");
    ASSERT_TRUE(WaitForVisible(door, "Quote Previous Message? "));
    door.Send("Y");
    door.Send("Wouldn't miss it\r\r");
    ASSERT_TRUE(WaitForVisible(door, "Mail sent!")) << VisibleText(door.Output());
    ASSERT_TRUE(EnterAsKnownVirus(door));
    ASSERT_TRUE(QuitFromMainMenu(door));
  }
  {
    Door door(dir, CallerOptions("Alice"));
    std::vector<Answer> answers = EntryAnswers();
    answers.erase(answers.begin() + 2);
    ASSERT_TRUE(PlayUntil(door, "Wouldn't miss it", answers)) << VisibleText(door.Output());
    std::string screen = VisibleText(door.Output());
    EXPECT_NE(screen.find("> Come to the pond tonight"), std::string::npos);
    EXPECT_NE(screen.find("BOBBY"), std::string::npos);
    door.Send("N");
    ASSERT_TRUE(EnterAsKnownVirus(door));
    ASSERT_TRUE(QuitFromMainMenu(door));
  }
}

// The deletion rule across a month: a player last saved on the 31st of
// November stays through the 13th of December and goes on the 14th; a
// player saved on the 1st stays through the 15th and goes on the 16th.
TEST(VisitRecords, FirstVisitOfANewDayRunsMaintenance) {
  struct Case {
    const char* faketime;
    const char* stamp;
    const char* heading;
    bool late_november_kept, first_of_month_kept;
  };
  const Case cases[] = {
      {"@2026-12-13 09:00:00", "30\r\n11\r\n", "Running Daily Maintenance....", true, true},
      {"@2026-12-14 09:00:00", "13\r\n12\r\n", "Running Maintenance....", false, true},
      {"@2026-12-15 09:00:00", "14\r\n12\r\n", "Running Maintenance....", false, true},
      {"@2026-12-16 09:00:00", "15\r\n12\r\n", "Running Maintenance....", false, false},
  };
  for (const Case& c : cases) {
    GameDir dir;
    dir.InstallShippedData();
    Player late = KnownPlayer("Late", "Novembrist", 'M', 30, 11, 2026);
    late.dead = 1;
    Player early = KnownPlayer("Early", "Firstling", 'F', 1, 12, 2026);
    early.stealth_level = 3;
    early.battles_left = 0;
    early.dead = 1;
    WritePlayers(dir, {{1, KnownPlayer("Host", "Hosty", 'M', 1, 12, 2026)}, {2, late}, {3, early}});
    dir.Write("maint.dat", c.stamp);
    Door door(dir, CallerOptions("Host", c.faketime));
    ASSERT_TRUE(PlayUntil(door, c.heading, {{"[Press Any Key]", " "}}, {"Choice: <"}))
        << c.faketime << VisibleText(door.Output());
    ASSERT_TRUE(WaitForVisible(door, "Firstling returned from the dead.")) << c.faketime;
    std::string whole = VisibleText(door.Output());
    EXPECT_EQ(whole.find("Novembrist deleted.") == std::string::npos, c.late_november_kept)
        << c.faketime;
    EXPECT_EQ(whole.find("Firstling deleted.") == std::string::npos, c.first_of_month_kept)
        << c.faketime;
    EXPECT_NE(whole.find("Novembrist returned from the dead."), std::string::npos);
    // The host, saved on the 1st like Firstling, logs in, or is offered a
    // new virus when it was deleted.
    std::vector<Answer> answers = EntryAnswers();
    answers.push_back({"Do you want to become a virus? ", "N"});
    EXPECT_TRUE(PlayUntil(door, kMainMenuPrompt, answers, {"either!!!"}) == c.first_of_month_kept)
        << c.faketime;
    door.Signal(9);  // a hang-up: nothing more is stored
    door.WaitExit();
    std::vector<Player> players = ReadPlayers(dir);
    EXPECT_EQ(players[2].slot_free == 0, c.late_november_kept) << c.faketime;
    EXPECT_EQ(players[3].slot_free == 0, c.first_of_month_kept) << c.faketime;
    EXPECT_EQ(players[2].dead, 0);
    EXPECT_EQ(players[3].battles_left, 15);
    EXPECT_EQ(players[3].attacks_left, 3);
    std::string day = std::string(c.faketime).substr(9, 2);
    if (day[0] == '0') day = day.substr(1);
    EXPECT_EQ(dir.Read("maint.dat"), day + "\r\n12\r\n");
  }
}

// A clock corrected back after games were played on later dates: every
// player saved after today stays; one saved on a later day of an earlier
// year is still gone by the usual rule.
TEST(VisitRecords, AClockSetBackDeletesNobodyWhoPlayedOnLaterDates) {
  GameDir dir;
  dir.InstallShippedData();
  WritePlayers(dir, {{1, KnownPlayer("Host", "Hosty", 'M', 3, 1, 2027)},
                     {2, KnownPlayer("Soon", "Tomorrowling", 'F', 23, 12, 2026)},
                     {3, KnownPlayer("Far", "Newyearling", 'M', 1, 1, 2027)},
                     {4, KnownPlayer("Old", "Lastyearling", 'M', 28, 12, 2025)}});
  dir.Write("maint.dat", "3\r\n1\r\n");
  Door door(dir, CallerOptions("Host", "@2026-12-22 09:00:00"));
  ASSERT_TRUE(PlayUntil(door, "Running Daily Maintenance....", {{"[Press Any Key]", " "}},
                        {"Choice: <"}))
      << VisibleText(door.Output());
  ASSERT_TRUE(WaitForVisible(door, "Lastyearling deleted."));
  std::string report = VisibleText(door.Output());
  for (const char* kept : {"Hosty deleted.", "Tomorrowling deleted.", "Newyearling deleted."})
    EXPECT_EQ(report.find(kept), std::string::npos) << report;
  EXPECT_NE(report.find("Lastyearling deleted."), std::string::npos) << report;
  EXPECT_TRUE(PlayUntil(door, kMainMenuPrompt, EntryAnswers()));
  door.Signal(9);
  door.WaitExit();
  std::vector<Player> players = ReadPlayers(dir);
  ASSERT_EQ(players.size(), 101u);
  int in_use = 0;
  for (const Player& p : players) in_use += p.slot_free == 0;
  EXPECT_EQ(in_use, 3);
}

// A player file that cannot be read ends the visit with the error's number
// as the exit code and its reason on the console, not on the caller's line.
TEST(VisitRecords, AFailedDiskOperationEndsWithItsNumberAndReason) {
  GameDir dir;
  dir.InstallShippedData();
  WriteMaintStamp(dir);
  ASSERT_EQ(mkdir((dir.path() + "/scores.dat").c_str(), 0755), 0);
  Door door(dir, CallerOptions("Host"));
  ASSERT_TRUE(WaitForVisible(door, "[Press Any Key]"));  // the title
  door.Send(" ");
  EXPECT_EQ(door.WaitExit(), EISDIR);
  EXPECT_NE(door.LocalOutput().find("Fatal I/O error 21 (Is a directory) on scores.dat"),
            std::string::npos)
      << door.LocalOutput();
  EXPECT_EQ(door.Output().find("Fatal I/O error"), std::string::npos);
  // The sysop log keeps the report and ends the visit with it.
  std::string log = dir.Read("zelvina.log");
  size_t report = log.find(": Fatal I/O error 21 (Is a directory) on scores.dat\n");
  EXPECT_NE(report, std::string::npos) << log;
  EXPECT_NE(log.find(": visit end: fatal I/O error\n", report), std::string::npos) << log;
  rmdir((dir.path() + "/scores.dat").c_str());
}

// A known caller's visit with no pass due, from the login to the quit:
// scores.dat is replaced once (the quit's store), the top list bulletins
// once each when that store changes the ranking and not at all when it
// does not, and maint.dat is left as it is.
TEST(VisitRecords, ALoginAndQuitStoreOnceAndLeaveTheStampAlone) {
  struct Case {
    const char* what;
    bool saved_before;  // else a record an older game left unsaved: its first
                        // store shows it in the top list as saved
    int top_replaces;
  };
  const Case cases[] = {
      {"the ranking as it was", true, 0},
      {"the ranking changed", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameDir dir;
    dir.InstallShippedData();
    WriteMaintStamp(dir);
    Player known = KnownPlayer("Tester", "Gunk");
    if (!c.saved_before) known.last_day = known.last_month = known.last_year = 0;
    WritePlayers(dir, {{1, known}, {2, KnownPlayer("Other", "Smaller")}});
    ASSERT_EQ(mkdir(dir.File("bulletins").c_str(), 0755), 0);
    struct stat stamp_before {};
    ASSERT_EQ(stat(dir.File("maint.dat").c_str(), &stamp_before), 0);
    FileEvents game(dir.path());
    FileEvents bulletins(dir.File("bulletins"));
    ASSERT_TRUE(game.Watching() && bulletins.Watching());
    {
      Door door(dir);
      ASSERT_TRUE(EnterAsKnownVirus(door)) << VisibleText(door.Output());
      ASSERT_TRUE(QuitFromMainMenu(door)) << VisibleText(door.Output());
    }
    EXPECT_EQ(game.Replaces("scores.dat"), 1);
    for (const char* name : {"top.ans", "top.txt", "top.html"})
      EXPECT_EQ(bulletins.Replaces(name), c.top_replaces) << name;
    EXPECT_EQ(game.Replaces("maint.dat"), 0);
    struct stat stamp_after {};
    ASSERT_EQ(stat(dir.File("maint.dat").c_str(), &stamp_after), 0);
    EXPECT_EQ(stamp_after.st_ino, stamp_before.st_ino);
    EXPECT_EQ(stamp_after.st_ctim.tv_nsec, stamp_before.st_ctim.tv_nsec);
    EXPECT_EQ(stamp_after.st_ctim.tv_sec, stamp_before.st_ctim.tv_sec);
    EXPECT_EQ(ReadPlayers(dir)[1].virus_name.Get(), "Gunk");
  }
}

// A node killed in the middle of a save leaves its temporary file; the
// next start removes it, and leaves one whose process still runs.
TEST(VisitRecords, AStartRemovesTheTemporaryFilesOfKilledSaves) {
  GameDir dir;
  dir.InstallShippedData();
  WriteMaintStamp(dir);
  WritePlayers(dir, {{1, KnownPlayer("Host", "Hosty")}});
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string stale = "scores.dat.tmp" + std::to_string(gone);
  const std::string live = "scores.dat.tmp" + std::to_string(getpid());
  dir.Write(stale, std::string(815 * 40, 'x'));
  dir.Write(live, "a save going on");
  Door door(dir, CallerOptions("Host"));
  ASSERT_TRUE(PlayUntil(door, kMainMenuPrompt, EntryAnswers()));
  EXPECT_FALSE(dir.Exists(stale));
  EXPECT_TRUE(dir.Exists(live));
  door.Hangup();
  door.WaitExit();
}

}  // namespace
}  // namespace e2e
