#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <tuple>

#include "community/mail.h"
#include "community/news.h"
#include "door/game_settings.h"
#include "door/local_console.h"
#include "league/league_exchange.h"
#include "league/outbound.h"
#include "league/packet.h"
#include "tests/league/packet_sample.h"
#include "records/bulletin_render.h"
#include "records/bulletins.h"
#include "records/le_fields.h"
#include "records/ranking.h"
#include "shell/maintenance.h"
#include "tests/records/file_events.h"
#include "tests/records/game_dir_fixture.h"

TEST(MaintenanceRules, DeletionByDateOfLastSave) {
  struct Case {
    int last_day, last_month, last_year, day, month;
    bool deleted;
  };
  // Today is in 2026.
  const Case cases[] = {
      {31, 11, 2026, 13, 12, false},  // saved on the 31st of last month: stays through the 13th
      {31, 11, 2026, 14, 12, true},   // and goes on the 14th
      {1, 12, 2026, 15, 12, false},   // 14 days away this month
      {1, 12, 2026, 16, 12, true},    // 15 days away
      {0, 0, 0, 13, 12, false},       // never saved: kept before the 14th
      {0, 0, 0, 14, 12, true},        // and deleted from then on
      {20, 12, 2025, 5, 12, true},    // a later day of an earlier year
      {5, 12, 2026, 5, 12, false},
      {20, 1, 2026, 25, 12, true},    // another month, past the 13th
      {20, 1, 2025, 25, 12, true},    // and an earlier year too
      // The clock set back: a save dated after today keeps the player.
      {20, 12, 2026, 5, 12, false},   // a later day of this month
      {3, 1, 2027, 25, 12, false},    // a later year, an earlier month
      {1, 12, 2027, 25, 12, false},   // a later year, an earlier day
      {23, 12, 2026, 22, 12, false},  // tomorrow
  };
  for (const Case& c : cases) {
    Player p = BlankPlayer();
    p.last_day = static_cast<uint16_t>(c.last_day);
    p.last_month = static_cast<uint16_t>(c.last_month);
    p.last_year = static_cast<uint16_t>(c.last_year);
    GameDate date{static_cast<uint16_t>(c.day), static_cast<uint16_t>(c.month), 2026};
    EXPECT_EQ(InactiveTooLong(p, date), c.deleted)
        << c.last_day << "/" << c.last_month << "/" << c.last_year << " on " << c.day << "/"
        << c.month;
  }
}

// idle_virus_days set in zelvina.toml counts calendar days across months
// and years; 0 deletes no one.
TEST(MaintenanceRules, DeletionBySetDaysOfAbsence) {
  struct Case {
    int idle_days;
    int last_day, last_month, last_year, day, month, year;
    bool deleted;
  };
  const Case cases[] = {
      {30, 1, 12, 2026, 30, 12, 2026, false},  // 29 days away
      {30, 1, 12, 2026, 31, 12, 2026, true},   // 30
      {30, 20, 12, 2026, 14, 1, 2027, false},  // across the year: 25 days
      {30, 20, 12, 2026, 19, 1, 2027, true},   // 30
      {1, 22, 12, 2026, 22, 12, 2026, false},  // saved today
      {1, 21, 12, 2026, 22, 12, 2026, true},
      {365, 1, 3, 2026, 28, 2, 2027, false},   // 364 days
      {365, 1, 3, 2026, 1, 3, 2027, true},
      {365, 0, 0, 0, 22, 12, 2026, true},      // never saved
      {0, 1, 1, 2020, 22, 12, 2026, false},    // never deleted
      {0, 0, 0, 0, 22, 12, 2026, false},
      {30, 23, 12, 2026, 22, 12, 2026, false}, // dated after today: the clock set back
  };
  for (const Case& c : cases) {
    game_settings = GameSettings();
    game_settings.idle_virus_days = c.idle_days;
    game_settings.set_in_file = 2;
    Player p = BlankPlayer();
    p.last_day = static_cast<uint16_t>(c.last_day);
    p.last_month = static_cast<uint16_t>(c.last_month);
    p.last_year = static_cast<uint16_t>(c.last_year);
    GameDate date{static_cast<uint16_t>(c.day), static_cast<uint16_t>(c.month),
                  static_cast<uint16_t>(c.year)};
    EXPECT_EQ(InactiveTooLong(p, date), c.deleted)
        << c.idle_days << " days: " << c.last_day << "/" << c.last_month << "/" << c.last_year
        << " on " << c.day << "/" << c.month << "/" << c.year;
  }
  // The pass refills the battles zelvina.toml sets.
  game_settings = GameSettings();
  game_settings.battles_per_day = 7;
  ScoreImage image = BlankScoreImage();
  image[1].slot_free = 0;
  image[1].last_day = 22;
  image[1].last_month = 12;
  image[1].last_year = 2026;
  MaintainImage(image, GameDate{22, 12, 2026});
  EXPECT_EQ(image[1].battles_left, 7);
  game_settings = GameSettings();
}

TEST(MaintenanceRules, StampParsingAndWhatIsDue) {
  struct Case {
    const char* text;
    bool ok;
    long day, month;
  };
  const Case cases[] = {
      {"7\r\n12\r\n", true, 7, 12}, {"7\n12", true, 7, 12}, {" 7 \r\n12\r\n", true, 7, 12},
      {"", false, 0, 0},           {"7\r\n", false, 0, 0}, {"x\r\n12\r\n", false, 0, 0},
      {"7\r\n1 2\r\n", false, 0, 0}, {"-7\r\n12\r\n", false, 0, 0},
      {"99999999999999\r\n1\r\n", false, 0, 0},
  };
  for (const Case& c : cases) {
    long day = -1, month = -1;
    EXPECT_EQ(ParseMaintStamp(c.text, day, month), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(day, c.day);
      EXPECT_EQ(month, c.month);
    }
  }
  EXPECT_EQ(DueFromStamp(21, 12, 22, 12), MaintenanceDue::kNewDay);
  EXPECT_EQ(DueFromStamp(22, 11, 22, 12), MaintenanceDue::kNewMonth);
  EXPECT_EQ(DueFromStamp(22, 12, 22, 12), MaintenanceDue::kNone);  // a year old: no pass
}

TEST(MaintenanceRules, PassRevivesRefillsAndClampsTheLevel) {
  ScoreImage image = BlankScoreImage();
  const uint8_t levels[] = {0, 1, 7, 12, 13, 200};
  const uint8_t expected[] = {1, 1, 7, 12, 12, 12};
  for (int i = 0; i < 6; ++i) {
    Player& p = image[i + 1];
    p.slot_free = 0;
    p.virus_name.Set("V" + std::to_string(i));
    p.stealth_level = levels[i];
    p.dead = p.flirted_today = p.riddle_today = p.quiz_today = 1;
    p.battles_left = 0;
    p.last_day = 20;
    p.last_month = 12;
  }
  image[2].last_month = 3;  // long gone
  image[7] = image[1];
  image[7].virus_name.Set("Alive");
  image[7].dead = 0;  // refilled, but no revival to report
  image[8] = image[1];
  image[8].slot_free = 1;  // free records are left alone
  image[8].dead = 1;
  std::vector<std::string> report = MaintainImage(image, GameDate{22, 12, 2026});
  for (int i = 0; i < 6; ++i) {
    const Player& p = image[i + 1];
    EXPECT_EQ(p.stealth_level, expected[i]);
    EXPECT_EQ(p.attacks_left, expected[i]);
    EXPECT_EQ(p.battles_left, 15);
    EXPECT_EQ(p.dead + p.flirted_today + p.riddle_today + p.quiz_today, 0);
  }
  EXPECT_EQ(image[2].slot_free, 1);
  EXPECT_EQ(image[7].battles_left, 15);
  EXPECT_EQ(image[8].dead, 1);
  const std::vector<std::string> lines = {
      "|02V0 returned from the dead.", "|04V1|12 deleted.", "|02V1 returned from the dead.",
      "|02V2 returned from the dead.", "|02V3 returned from the dead.",
      "|02V4 returned from the dead.", "|02V5 returned from the dead."};
  EXPECT_EQ(report, lines);
}

using MaintenanceTest = GameDirTest;

// A pass is one store of scores.dat; maint.dat is written when the pass
// ran or there was none, and left alone when the day's pass is done.
TEST_F(MaintenanceTest, StampDecidesThePassAndIsRewritten) {
  struct Case {
    const char* stamp;  // nullptr: no maint.dat
    const char* heading;
    bool revived;
    int stamp_writes;
  };
  const Case cases[] = {
      {nullptr, nullptr, false, 1},
      {"22\r\n12\r\n", nullptr, false, 0},
      {"21\r\n12\r\n", "Running Maintenance....", true, 1},
      {"22\r\n11\r\n", "Running Daily Maintenance....", true, 1},
  };
  for (const Case& c : cases) {
    Player dead = Virus("D", "Deadbeat", 64);
    dead.dead = 1;
    WriteSlots({{1, dead}});
    unlink(kMaintFile);
    if (c.stamp) ReplaceFile(kMaintFile, c.stamp);
    port.output.clear();
    port.input = " ";
    port.input_pos = 0;
    FileEvents events;
    CheckMaintenance();
    EXPECT_EQ(events.Replaces(kScoresFile), c.revived ? 1 : 0);
    EXPECT_EQ(events.Replaces(kMaintFile), c.stamp_writes);
    std::string stamp;
    ASSERT_TRUE(ReadWholeFile(kMaintFile, stamp));
    EXPECT_EQ(stamp, "22\r\n12\r\n");
    EXPECT_EQ(Stored()[1].dead, c.revived ? 0 : 1) << (c.stamp ? c.stamp : "none");
    if (c.heading) {
      EXPECT_NE(Visible().find(c.heading), std::string::npos) << Visible();
      EXPECT_NE(Visible().find("Deadbeat returned from the dead."), std::string::npos);
      EXPECT_EQ(port.input_pos, 1u);  // the key pause after the report
    } else {
      EXPECT_EQ(Visible().find("Maintenance"), std::string::npos);
    }
  }
}

// Names in scores.dat that the game would refuse (an old file, or one
// another user of the game directory edited) keep their colours in the
// daily report, the top list and its bulletin, and every other code shows
// as the characters stored: no name clears the screen, breaks its line or
// sends a control byte. The top list's entries keep their 30 columns.
TEST_F(MaintenanceTest, StoredNamesShowTheirCodesAsTextInTheReportAndTheTopList) {
  struct Case {
    std::string stored;
    const char* shown;
  } cases[] = {
      {"|CLWipe", "|CLWipe"},
      {"Two|CRRows", "Two|CRRows"},
      {"Bell\x07\x1b]0;PWNED", "Bell]0;PWNED"},
      {"Mark" + std::string(1, kLiteralMark) + "|CL", "Mark|CL"},  // the text mark itself stored in a name
      {"|12Red|07Name", "RedName"},
  };
  std::vector<std::pair<int, Player>> slots;
  int slot = 0;
  for (const Case& c : cases) {
    Player p = Virus("H" + std::to_string(slot), c.stored, 900 - slot);
    p.dead = 1;
    slots.push_back({++slot, p});
  }
  Player gone = Virus("GONE", "|CLGone\x1b[2J", 1000);
  gone.last_month = 3;
  slots.push_back({++slot, gone});
  slots.push_back({++slot, Virus("TESTER", "Mine", 1)});
  WriteSlots(slots);
  ReplaceFile(kMaintFile, "21\r\n12\r\n");
  port.input = " ";
  CheckMaintenance();
  const std::string report = Visible();
  EXPECT_NE(report.find("|CLGone[2J deleted."), std::string::npos) << report;
  for (const Case& c : cases)
    EXPECT_NE(report.find(std::string(c.shown) + " returned from the dead."), std::string::npos)
        << c.shown << "\n" << report;

  ScoreImage image = Stored();
  // The report clears no screen; the bulletin clears it once, at its start.
  const std::pair<std::string, size_t> screens[] = {{port.Sent(), 0},
                                                    {PipedToAnsi(TopBulletinLines(image)), 1}};
  for (const auto& [sent, own_clears] : screens) {
    size_t clears = 0;
    for (size_t at = sent.find("\x1b[2J"); at != std::string::npos; at = sent.find("\x1b[2J", at + 1))
      ++clears;
    EXPECT_EQ(clears, own_clears);
    EXPECT_EQ(sent.find('\x07'), std::string::npos);
    EXPECT_EQ(sent.find("\x1b]"), std::string::npos);
    EXPECT_EQ(sent.find(kLiteralMark), std::string::npos);
  }
  const std::string bulletin = PipedToPlainText(TopBulletinLines(image));
  port.output.clear();
  port.input = " ";
  port.input_pos = 0;
  LoginPlayer();
  ShowTopList();
  for (size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].stored);
    const std::string size = std::to_string(900 - k) + " ";
    const std::string shown = cases[k].shown;
    const std::string entry =
        shown + " A" + std::string(29 - size.size() - shown.size() - 2, '.') + " " + size;
    EXPECT_EQ(ShownLineWidths(TopEntryText(image[static_cast<int>(k) + 1])), std::vector<int>{30});
    EXPECT_NE(ConsoleRowText(5 + static_cast<int>(k)).find("\xDB " + entry + "  \xDB"),
              std::string::npos)
        << ConsoleRowText(5 + static_cast<int>(k));
    EXPECT_NE(bulletin.find("\xDB " + entry + "  \xDB"), std::string::npos);
  }
  EXPECT_NE(TopEntryText(image[5]).find("|12Red|07Name"), std::string::npos);
}

TEST_F(MaintenanceTest, GarbageStampEndsWithTheFatalReportAndStoresNothing) {
  WriteSlots({{1, Virus("D", "Dee", 64)}});
  std::string before;
  ReadWholeFile(kScoresFile, before);
  ReplaceFile(kMaintFile, "\x01\x02garbage");
  EXPECT_EXIT(CheckMaintenance(), ::testing::ExitedWithCode(EINVAL), "Fatal I/O error");
  std::string after, stamp;
  ReadWholeFile(kScoresFile, after);
  ReadWholeFile(kMaintFile, stamp);
  EXPECT_EQ(after, before);
  EXPECT_EQ(stamp, "\x01\x02garbage");
}

TEST_F(MaintenanceTest, DuePassWithoutPlayerFileOnlyRollsTheNews) {
  ReplaceFile(kMaintFile, "1\r\n1\r\n");
  port.input = " ";
  CheckMaintenance();
  EXPECT_FALSE(FileExists(kScoresFile));
  EXPECT_TRUE(FileExists("zelvina.nws"));
}

std::string Read(const std::string& name) {
  std::string bytes;
  ReadWholeFile(name, bytes);
  return bytes;
}

// Steps that change a file, counted in a forked pass that is killed at one.
int changes_seen = 0;
int kill_at_change = 0;

// The daily pass killed (SIGKILL) at every step that changes a file, one
// run per step, then started again as the next caller would: yesterday's
// news survives, today's news is begun once, and the players are
// maintained once. Between the crash and the new start a visit from before
// midnight saves (battles 7); a pass whose player step was already stored
// must not refill that visit again.
TEST_F(MaintenanceTest, APassKilledAtAnyStepIsCompletedOnceAtTheNextStart) {
  const std::string yesterdays_news =
      NewsDayMark(GameDate{21, 12, 2026}) + "\r\n|13yesterday's story\r\n\r\n";
  int kills = 0;
  for (kill_at_change = 1;; ++kill_at_change) {
    SCOPED_TRACE(kill_at_change);
    Player survivor = Virus("S", "Survivor", 64);
    survivor.last_day = 21;
    survivor.dead = 1;
    survivor.battles_left = 0;
    Player goner = Virus("G", "Goner", 64);
    goner.last_month = 11;
    WriteSlots({{1, survivor}, {2, goner}});
    ReplaceFile(kMaintFile, "21\r\n12\r\n");
    ReplaceFile(kNewsFile, yesterdays_news);
    ReplaceFile(kOldNewsFile, "the day before\r\n");
    std::filesystem::remove(kMailFile);
    SendMail("Survivor", "Zelvina", "Victory!", "kept");
    SendMail("Goner", "Zelvina", "Defeat!", "freed with its reader");

    pid_t pass = fork();
    if (pass == 0) {
      changes_seen = 0;
      file_change_hook = [] {
        if (++changes_seen == kill_at_change) raise(SIGKILL);
      };
      port.input = " ";
      CheckMaintenance();
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pass, &status, 0), pass);
    bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
    kills += killed;

    ScoreImage image = Stored();
    bool players_done = PassDoneOn(image, today);
    image[1].battles_left = 7;  // the late visit's save
    WriteScoreImage(image);
    port.Flush();
    port.output.clear();
    port.input = " ";
    port.input_pos = 0;
    RemoveStaleTempFiles();
    CheckMaintenance();

    EXPECT_EQ(Read(kOldNewsFile), yesterdays_news);
    std::string news = Read(kNewsFile);
    EXPECT_TRUE(NewsBegunOn(news, today));
    EXPECT_EQ(SplitTextLines(news).size(), 16u);
    EXPECT_EQ(Read(kMaintFile), "22\r\n12\r\n");
    image = Stored();
    EXPECT_TRUE(PassDoneOn(image, today));
    EXPECT_EQ(image[1].slot_free, 0);
    EXPECT_EQ(image[1].dead, 0);
    EXPECT_EQ(image[1].battles_left, players_done ? 7 : 15);
    EXPECT_EQ(image[2].slot_free, 1);
    std::vector<MailRecord> mail = DecodeRecords(Read(kMailFile), kMailRecordSize, DecodeMail);
    ASSERT_EQ(mail.size(), 2u);
    EXPECT_EQ(mail[0].read_flag, 0);  // Survivor's, waiting
    EXPECT_EQ(mail[1].read_flag, 1);  // Goner's, freed
    // The report of the players' step shows once: here, or never when the
    // killed pass had stored it.
    EXPECT_EQ(Visible().find("Survivor returned from the dead.") != std::string::npos,
              !players_done);
    for (const auto& entry : std::filesystem::directory_iterator("."))
      EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
          << entry.path();
    if (!killed) break;  // the pass ran to its end: every step has been tried
  }
  EXPECT_GE(kills, 8);  // the rollover's two replaces, the players', the stamp
}

// The clock set back and put right again: a day whose pass already ran
// (and any day before the last pass) runs no second one. The day's
// battles stay as the visits left them, and both news files keep their
// news; the next new day passes as ever.
TEST_F(MaintenanceTest, AClockSetBackAndPutRightRunsNoSecondPass) {
  const GameDate real_today = today;
  WriteSlots({{1, Virus("S", "Survivor", 64)}});
  ReplaceFile(kMaintFile, "21\r\n12\r\n");
  struct Step {
    GameDate day;
    bool pass;
  };
  const Step steps[] = {
      {{22, 12, 2026}, true},  {{21, 12, 2026}, false}, {{22, 12, 2026}, false},
      {{15, 11, 2026}, false}, {{22, 12, 2025}, false}, {{23, 12, 2026}, true},
      {{23, 12, 2026}, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.day.day) + "/" + std::to_string(step.day.month) + "/" +
                 std::to_string(step.day.year));
    today = step.day;
    ScoreImage image = Stored();
    image[1].battles_left = 3;  // the day's visits
    image[1].dead = 1;          // and a death in one of them
    WriteScoreImage(image);
    const std::string news = Read(kNewsFile), old_news = Read(kOldNewsFile);
    port.Flush();
    port.output.clear();
    port.input = " ";
    port.input_pos = 0;
    CheckMaintenance();
    EXPECT_EQ(Stored()[1].battles_left, step.pass ? 15 : 3);
    EXPECT_EQ(Visible().find("returned from the dead.") != std::string::npos, step.pass);
    if (step.pass) {
      EXPECT_TRUE(NewsBegunOn(Read(kNewsFile), step.day));
      if (!news.empty()) {
        EXPECT_EQ(Read(kOldNewsFile), news);
      }
    } else {
      EXPECT_EQ(Read(kNewsFile), news);
      EXPECT_EQ(Read(kOldNewsFile), old_news);
    }
  }
  today = real_today;
}

// Every file of the game directory, with what tells a write: its inode
// (a replace makes a new one), change time and size.
std::map<std::string, std::tuple<ino_t, long, long, off_t>> DirectoryState() {
  std::map<std::string, std::tuple<ino_t, long, long, off_t>> state;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
    struct stat st {};
    if (lstat(entry.path().c_str(), &st) != 0) continue;
    state[entry.path().string()] = {st.st_ino, st.st_ctim.tv_sec, st.st_ctim.tv_nsec, st.st_size};
  }
  return state;
}

// The start after the day's pass: nothing is due, and nothing is written.
TEST_F(MaintenanceTest, AStartWithNoPassDueWritesNothing) {
  WriteSlots({{1, Virus("OTHER", "Bigger", 500)}});
  ReplaceFile(kMaintFile, "21\r\n12\r\n");
  port.input = " ";
  CheckMaintenance();  // the day's pass
  ASSERT_TRUE(PassDoneOn(Stored(), today));
  auto before = DirectoryState();
  std::string screen = Visible();
  CheckMaintenance();
  EXPECT_EQ(DirectoryState(), before);
  EXPECT_EQ(Visible(), screen);
}

// The pass's mark in record 0 lives through the saves that follow.
TEST_F(MaintenanceTest, SavesKeepThePassMark) {
  WriteSlots({{1, Virus("OTHER", "Bigger", 500)}, {2, Virus("TESTER", "Blob", 64)}});
  ReplaceFile(kMaintFile, "21\r\n12\r\n");
  port.input = " ";
  CheckMaintenance();
  ASSERT_TRUE(PassDoneOn(Stored(), today));
  LoginPlayer();
  ASSERT_EQ(player_slot, 2);
  player.max_size = player.size = 1000;  // the save sorts Blob to the top
  SavePlayer();
  ScoreImage image = Stored();
  EXPECT_EQ(image[1].virus_name.Get(), "Blob");
  EXPECT_TRUE(PassDoneOn(image, today));
}

// With a league, the day's pass tosses the inbound and then exports: the
// mail from the other board is delivered and the packet sent carries the
// viruses as the pass left them (revived). No pass due, no league work.
TEST_F(MaintenanceTest, ADuePassTossesThenExportsTheLeague) {
  std::filesystem::create_directories("in");
  ReplaceFile("league.toml",
              "board = \"Board A\"\naddress = \"2:100/1\"\noutbound = \"out\"\ninbound = \"in\"\n"
              "[[link]]\naddress = \"2:100/2\"\n");
  Player dead = Virus("D", "Deadbeat", 640);
  dead.dead = 1;
  WriteSlots({{1, dead}});
  LeaguePacket p = PacketFrom({2, 100, 2}, {2, 100, 1}, 9, "Board B");
  LeagueMail mail;
  mail.to_name = "deadbeat";
  mail.from_name = "Bravo";
  mail.topic = "League mail";
  mail.lines = {"wake up"};
  p.mails = {mail};
  const std::string inbound_name = "in/" + PacketFileName(p.from, p.to, p.sequence);
  ReplaceFile(inbound_name, EncodeLeaguePacket(p));

  ReplaceFile(kMaintFile, "22\r\n12\r\n");
  port.input = " ";
  CheckMaintenance();
  EXPECT_TRUE(FileExists(inbound_name)) << "no pass due: the league waits";
  EXPECT_FALSE(std::filesystem::exists("out"));

  ReplaceFile(kMaintFile, "21\r\n12\r\n");
  port.input = " ";
  port.input_pos = 0;
  league_pass_detached = false;  // the pass's league files are looked at at once
  CheckMaintenance();
  league_pass_detached = true;
  EXPECT_FALSE(FileExists(inbound_name));
  MailRecord delivered = DecodeMail(Read(kMailFile));
  EXPECT_EQ(delivered.sender.Get(), "Bravo@Board B");
  std::vector<std::string> sent;
  for (const std::string& name : FilesIn("out"))
    if (LooksLikePacketName(name)) sent.push_back(name);
  ASSERT_EQ(sent.size(), 1u);
  LeaguePacket out;
  std::string error;
  ASSERT_TRUE(DecodeLeaguePacket(Read("out/" + sent[0]), &out, &error)) << error;
  ASSERT_EQ(out.viruses.size(), 1u);
  EXPECT_FALSE(out.viruses[0].dead);
}
