#include "community/news.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <fstream>

#include "door/door.h"
#include "door/local_console.h"
#include "platform/files.h"
#include "records/game.h"
#include "records/player.h"
#include "tests/community/news_mail_fixture.h"

namespace {

// The visible text of a stored line: its two-digit pipe codes removed.
std::string Visible(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '|' && i + 2 < line.size() && isdigit(line[i + 1]) && isdigit(line[i + 2]))
      i += 2;
    else
      out += line[i];
  }
  return out;
}

class NewsFiles : public NewsMailDir {
 protected:
  void SetUp() override {
    NewsMailDir::SetUp();
    random_hook = [](int32_t n) { return n - 1; };  // the last headline row
    today = {22, 12, 2026};
  }
  void TearDown() override {
    random_hook = nullptr;
    NewsMailDir::TearDown();
  }
  static std::string Lines(std::initializer_list<std::string> lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
  }
};

TEST(NewsFormat, FreshFileKeepsTheBannerWithinItsLimits) {
  std::vector<std::string> lines = FreshNewsLines(3, GameDate{7, 3, 2027});
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[0], "Zelvina news of 2027-03-07");  // never listed
  EXPECT_EQ(lines[12], "");
  EXPECT_EQ(lines[13], "|07Todays Headline:");
  EXPECT_EQ(lines[14], "|15READ ALL ABOUT IT|07! |13Computer virus catches a virus!");
  EXPECT_EQ(lines[15], "");
  const std::string blocks = "\xB0\xB1\xB2\xDB\xDC\xDF";
  for (int i = 1; i <= 11; ++i) {
    const std::string& line = lines[i];
    SCOPED_TRACE(i);
    EXPECT_LE(line.size(), 150u);
    std::string shown = Visible(line);
    if (i <= 10) {
      EXPECT_EQ(shown.size(), 75u);
      EXPECT_EQ(shown.substr(0, 5), "     ");
    } else {
      EXPECT_EQ(shown.size(), 34u);
      EXPECT_EQ(shown.find_first_not_of(' '), 29u);
      EXPECT_EQ(shown.substr(29).find_first_not_of(blocks), std::string::npos);
    }
    for (char c : shown)
      EXPECT_TRUE(c == ' ' || blocks.find(c) != std::string::npos) << int(c);
  }
}

TEST(NewsFormat, EveryHeadlineStartsWithAColourAndFits) {
  for (int row = 1; row <= kHeadlineCount; ++row) {
    std::string headline = Headline(row);
    SCOPED_TRACE(headline);
    EXPECT_LE(headline.size(), 68u);
    ASSERT_GE(headline.size(), 3u);
    EXPECT_EQ(headline[0], '|');
    EXPECT_TRUE(isdigit(headline[1]) && isdigit(headline[2]));
  }
  EXPECT_EQ(std::string(Headline(9)), "|13Torporo admits he is a looser.");
}

TEST(NewsFormat, SplitTextLinesToleratesEveryLineEnd) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"\r\n", {""}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\rc\r\n\r\nd", {"a", "b", "c", "", "d"}},
      {std::string("x\0y\r\n", 5), {std::string("x\0y", 3)}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitTextLines(c.bytes), c.lines) << c.bytes;
}

// Drawn from the prompt's key table, the question keeps its colours byte
// for byte (the screen tests see only its text).
TEST(NewsFormat, ChoicePromptFromTheKeysIsTheGamesOwn) {
  EXPECT_EQ(NewsChoicePrompt(),
            "|07(|13C|07)|05ontinue Game or View |07(|13Y|07)|05esterday's News|08: |15");
}

TEST(NewsFormat, BulletinPageIsTodaysNewsWithoutItsFirstLine) {
  EXPECT_EQ(NewsBulletinLines("hidden\r\n|13first\r\n\r\n|05second"),
            (std::vector<std::string>{"|13first", "", "|05second"}));
  EXPECT_TRUE(NewsBulletinLines("").empty());
}

TEST_F(NewsFiles, AddNewsLineAppendsWholeLinesAndDropsControls) {
  ASSERT_EQ(ReplaceFile(kNewsFile, ""), 0);
  AddNewsLine("|13Blob|16|05 crawled out of the pond today|08!");
  AddNewsLine("");
  AddNewsLine("bad\x1B[2Jline\r\nsplit");
  AddNewsLine(std::string(300, 'x'));
  EXPECT_EQ(Read(kNewsFile),
            Lines({"|13Blob|16|05 crawled out of the pond today|08!", "",
                   "bad[2Jlinesplit", std::string(255, 'x')}));
}

// Write calls that carried news bytes in the current test.
std::vector<std::string> news_writes;

TEST_F(NewsFiles, AnEntryIsOneWriteEndedByAnEmptyLine) {
  ASSERT_EQ(ReplaceFile(kNewsFile, "\r\n"), 0);
  auto real_write = file_write_hook;
  news_writes.clear();
  file_write_hook = [](int fd, const void* data, size_t size) {
    // The news file's writes only: the bulletins follow in writes of their own.
    std::filesystem::path open_file =
        std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd));
    if (open_file.filename() == kNewsFile)
      news_writes.emplace_back(static_cast<const char*>(data), size);
    return ::write(fd, data, size);
  };
  AddNewsEntry({"|05Glop |13says|10:|07", "hello\x1B[2J"});
  file_write_hook = real_write;
  EXPECT_EQ(news_writes, (std::vector<std::string>{"|05Glop |13says|10:|07\r\nhello[2J\r\n\r\n"}));
  EXPECT_EQ(Read(kNewsFile), "\r\n|05Glop |13says|10:|07\r\nhello[2J\r\n\r\n");
}

// Four nodes announcing at once: every entry's three lines stay together.
TEST_F(NewsFiles, EntriesFromSeveralProcessesNeverInterleave) {
  ASSERT_EQ(ReplaceFile(kNewsFile, "\r\n"), 0);
  constexpr int kNodes = 4, kEntries = 150;
  std::vector<pid_t> nodes;
  for (int node = 0; node < kNodes; ++node) {
    pid_t pid = fork();
    if (pid == 0) {
      for (int i = 0; i < kEntries; ++i) {
        std::string tag = std::to_string(node) + "/" + std::to_string(i);
        AddNewsEntry({"says " + tag, "text " + tag});
      }
      _exit(0);
    }
    nodes.push_back(pid);
  }
  for (pid_t pid : nodes) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<std::string> lines = SplitTextLines(Read(kNewsFile));
  ASSERT_EQ(lines.size(), 1u + 3u * kNodes * kEntries);
  for (size_t i = 1; i < lines.size(); i += 3) {
    ASSERT_EQ(lines[i].rfind("says ", 0), 0u) << i;
    EXPECT_EQ(lines[i + 1], "text " + lines[i].substr(5)) << i;
    EXPECT_EQ(lines[i + 2], "") << i;
  }
}

// A news file removed by hand comes back as a new day's, banner first, and
// the entry that brought it back is listed.
TEST_F(NewsFiles, ARemovedNewsFileIsBegunAgainAsANewDay) {
  random_hook = [](int32_t) -> int32_t {
    ADD_FAILURE() << "writing news draws no random number";
    return 0;
  };
  AddNewsEntry({"|13Blob|16|05 crawled out of the pond today|08!"});
  std::vector<std::string> lines = SplitTextLines(Read(kNewsFile));
  ASSERT_EQ(lines.size(), 18u);
  std::vector<std::string> fresh = FreshNewsLines(today.day % kHeadlineCount + 1, today);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 16), fresh);
  EXPECT_EQ(lines[16], "|13Blob|16|05 crawled out of the pond today|08!");
  ListNewsFile(kNewsFile);
  EXPECT_NE(Shown().find("Blob crawled out of the pond today!"), std::string::npos);
  EXPECT_NE(Shown().find("Todays Headline:"), std::string::npos);
  // Begun today: the day's rollover, were it still to come, keeps it.
  EXPECT_TRUE(NewsBegunOn(Read(kNewsFile), today));
}

// A nearly full disk (a small tmpfs, where this machine lets a test mount
// one): the entry that does not fit leaves the news as it was, and the next
// one after space is freed is written whole, on a line of its own.
TEST_F(NewsFiles, OnAFullDiskAnEntryThatDoesNotFitLeavesTheNewsAsItWas) {
  std::string mount_point = game_dir_.File("small");
  std::filesystem::create_directory(mount_point);
  if (mount("zelvina-test", mount_point.c_str(), "tmpfs", 0, "size=16k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << strerror(errno);
  struct Unmount {
    std::string path;
    ~Unmount() {
      std::filesystem::current_path("/");
      umount2(path.c_str(), MNT_DETACH);
    }
  } unmount{mount_point};
  std::filesystem::current_path(mount_point);
  const std::string before = "\r\n|13first entry\r\n\r\n";
  ASSERT_EQ(ReplaceFile(kNewsFile, before), 0);
  // Fill the rest of the disk.
  int filler = open("filler", O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(filler, 0);
  const std::string block(1024, 'f');
  while (write(filler, block.data(), block.size()) > 0) {
  }
  while (write(filler, "f", 1) > 0) {
  }
  close(filler);
  // The news file's own block still has room for part of a long entry.
  AddNewsEntry(std::vector<std::string>(40, std::string(200, 'a')));
  EXPECT_EQ(Read(kNewsFile), before);
  unlink("filler");
  AddNewsEntry({"|13second entry"});
  EXPECT_EQ(Read(kNewsFile), before + "|13second entry\r\n\r\n");
  std::filesystem::current_path(game_dir_.path());
}

TEST_F(NewsFiles, RolloverCopiesTodayAndBeginsAFreshDay) {
  ASSERT_EQ(ReplaceFile(kNewsFile, "first\r\nsecond\r\nno ending"), 0);
  NewsDayRollover();
  EXPECT_EQ(Read(kOldNewsFile), Lines({"first", "second", "no ending"}));
  std::string fresh;
  for (const std::string& line : FreshNewsLines(11, today)) fresh += line + "\r\n";
  EXPECT_EQ(Read(kNewsFile), fresh);
  EXPECT_NE(fresh.find("WINDOWS 2000"), std::string::npos);
  EXPECT_TRUE(NewsBegunOn(fresh, today));

  // A second rollover the same day (a daily pass redone after a crash)
  // finds today's file already begun and keeps yesterday's news.
  AddNewsLine("|13early news");
  NewsDayRollover();
  EXPECT_EQ(Read(kOldNewsFile), Lines({"first", "second", "no ending"}));
  EXPECT_EQ(Read(kNewsFile), fresh + "|13early news\r\n");

  // The next day's rollover, even with nothing in between, moves it aside.
  today = {23, 12, 2026};
  NewsDayRollover();
  EXPECT_EQ(Read(kOldNewsFile), fresh + "|13early news\r\n");
  EXPECT_TRUE(NewsBegunOn(Read(kNewsFile), today));
}

TEST(NewsFormat, OnlyTheSameDaysMarkCountsAsBegun) {
  const GameDate day{22, 12, 2026};
  struct Case {
    std::string bytes;
    bool begun;
  } cases[] = {
      {"Zelvina news of 2026-12-22\r\nrest\r\n", true},
      {"Zelvina news of 2026-12-22\r\n", true},
      {"Zelvina news of 2025-12-22\r\n", false},  // a year ago
      {"Zelvina news of 2026-12-21\r\n", false},
      {"Zelvina news of 2026-12-222\r\n", false},
      {"Zelvina news of 2026-12-22", false},  // no line end: not a whole mark
      {"\r\nZelvina news of 2026-12-22\r\n", false},  // an older file's empty first line
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(NewsBegunOn(c.bytes, day), c.begun) << c.bytes;
}

TEST_F(NewsFiles, RolloverPicksEachHeadlineRow) {
  static int32_t drawn;
  random_hook = [](int32_t n) {
    EXPECT_EQ(n, kHeadlineCount);
    return drawn;
  };
  for (drawn = 0; drawn < kHeadlineCount; ++drawn) {
    today.day = static_cast<uint16_t>(drawn + 1);  // one rollover a day
    NewsDayRollover();
    EXPECT_EQ(SplitTextLines(Read(kNewsFile))[14], Headline(drawn + 1));
  }
}

TEST_F(NewsFiles, RolloverWithoutTodaysNewsKeepsYesterdays) {
  ASSERT_EQ(ReplaceFile(kOldNewsFile, "kept\r\n"), 0);
  NewsDayRollover();
  EXPECT_EQ(Read(kOldNewsFile), "kept\r\n");
  EXPECT_EQ(SplitTextLines(Read(kNewsFile)).size(), 16u);
}

TEST_F(NewsFiles, RolloverOfAnEmptyFileCopiesOneEmptyLine) {
  ASSERT_EQ(ReplaceFile(kNewsFile, ""), 0);
  NewsDayRollover();
  EXPECT_EQ(Read(kOldNewsFile), "\r\n");
}

TEST_F(NewsFiles, UnreadableTodayLeavesBothFilesAlone) {
  // A directory in place of today's news exists but cannot be read.
  std::filesystem::create_directory(kNewsFile);
  ASSERT_EQ(ReplaceFile(kOldNewsFile, "old\r\n"), 0);
  NewsDayRollover();
  EXPECT_TRUE(std::filesystem::is_directory(kNewsFile));
  EXPECT_EQ(Read(kOldNewsFile), "old\r\n");
}

class NewsScreens : public NewsFiles {
 protected:
  // A news file whose first line is "hidden" and then "line 1".."line n".
  static void WriteNumberedNews(const std::string& name, int n) {
    std::string bytes = "hidden\r\n";
    for (int i = 1; i <= n; ++i) bytes += "line " + std::to_string(i) + "\r\n";
    ASSERT_EQ(ReplaceFile(name, bytes), 0);
  }
  // The numbers of the lines shown before each page pause, and in all.
  struct Listing {
    std::vector<int> pauses_after;
    int last_line = 0;
  };
  // Lists the file; each page pause is answered with a space.
  Listing ListAndCount(const std::string& name) {
    port_.on_idle = [](MemoryPort& port) { port.input += ' '; };
    ListNewsFile(name);
    Listing listing;
    for (const std::string& line : SplitTextLines(Shown())) {
      if (line.rfind("line ", 0) == 0) listing.last_line = std::stoi(line.substr(5));
      if (line.find("[Press Any Key]") != std::string::npos)
        listing.pauses_after.push_back(listing.last_line);
    }
    return listing;
  }
  // Keys the caller types only once the door waits for them (keys typed
  // ahead would be taken by the listing's stop-and-pause check).
  void TypeWhenAsked(const std::string& keys) {
    typed_later = keys;
    port_.on_idle = [](MemoryPort& port) {
      if (typed_later.empty()) {
        ADD_FAILURE() << "the door asks for more keys";
        port.input += '\r';
        return;
      }
      port.input += typed_later[0];
      typed_later.erase(0, 1);
    };
  }
  static inline std::string typed_later;
};

TEST_F(NewsScreens, ListingPausesEachFullScreenAndNeverShowsTheFirstLine) {
  WriteNumberedNews(kNewsFile, 50);
  Listing listing = ListAndCount(kNewsFile);
  EXPECT_EQ(listing.pauses_after, (std::vector<int>{21, 43}));
  EXPECT_EQ(listing.last_line, 50);
  EXPECT_EQ(Shown().find("hidden"), std::string::npos);
  EXPECT_EQ(LinesOnPage(), 0);
  // The listing starts on a clear screen.
  EXPECT_EQ(port_.Sent().substr(0, 7), "\x1b[2J\x1b[H");
}

TEST_F(NewsScreens, ALineWithANewLineCodeDoesNotSkipThePause) {
  std::string bytes = "hidden\r\n";
  for (int i = 1; i <= 30; ++i)
    bytes += "line " + std::to_string(i) + (i == 21 ? "|CRmore" : "") + "\r\n";
  ASSERT_EQ(ReplaceFile(kNewsFile, bytes), 0);
  EXPECT_EQ(ListAndCount(kNewsFile).pauses_after, (std::vector<int>{21}));
}

TEST_F(NewsScreens, PausePromptDoesNotStayUnderAShortLine) {
  // News entries end with an empty line; one right after the page pause
  // must not leave the pause's prompt standing in the listing.
  std::string bytes = "hidden\r\n";
  for (int i = 1; i <= 21; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  bytes += "\r\nok\r\n\r\n";
  ASSERT_EQ(ReplaceFile(kNewsFile, bytes), 0);
  ASSERT_EQ(ListAndCount(kNewsFile).pauses_after, (std::vector<int>{21}));
  for (int row = 1; row <= 24; ++row)
    EXPECT_EQ(ConsoleRowText(row).find("Press Any Key"), std::string::npos) << "row " << row;
}

TEST_F(NewsScreens, LongNamesWrapBetweenWordsNeverInside) {
  const std::string name(40, 'N');
  struct Case {
    std::string line;
    std::string text = "";  // as shown, when StripCodes does not say it
  } cases[] = {
      {"|15" + name + " |05was seen nibbling at |13" + name + "|05's slime, was it hungry?"},
      {"|12" + std::string(100, 'W') + " tail"},  // no space to cut at: cut at 80
      {"|07" + std::string(79, 'x') + " y"},
      {"|07" + std::string(80, 'x') + " y"},
      // A backtick that is no colour shows with the character after it: two
      // columns, which must not straddle the edge of the row.
      {"|07" + std::string(79, 'x') + "`z" + std::string(90, 'v'),
       std::string(79, 'x') + "`z" + std::string(90, 'v')},
      {"|07" + std::string(70, 'x') + " " + std::string(8, 'y') + "`z tail",
       std::string(70, 'x') + " " + std::string(8, 'y') + "`z tail"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    InstallPortForTest(&port_);
    FlushOutput();
    port_.output.clear();
    ASSERT_EQ(ReplaceFile(kNewsFile, "hidden\r\n" + c.line + "\r\nlast\r\n"), 0);
    ListNewsFile(kNewsFile);
    std::vector<std::string> rows = SplitTextLines(Shown());
    ASSERT_GE(rows.size(), 2u);
    ASSERT_EQ(rows.back(), "last");
    rows.pop_back();
    // Every row fits, and the rows joined again at their cuts are the line:
    // a row that ends before column 80 was cut at a space, between words.
    const std::string text = c.text.empty() ? StripCodes(c.line) : c.text;
    std::string rejoined;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_LE(rows[i].size(), 80u) << rows[i];
      if (i > 0) {
        bool at_space = rejoined.size() < text.size() && text[rejoined.size()] == ' ';
        // (A backtick and its character move on together.)
        if (rows[i - 1].size() < 80 && rows[i][0] != '`') {
          EXPECT_TRUE(at_space) << rows[i - 1];
        }
        if (at_space) rejoined += ' ';
      }
      rejoined += rows[i];
    }
    EXPECT_EQ(rejoined, text);
  }
}

TEST_F(NewsScreens, ListingStopsOnSAndPausesOnP) {
  // The key is typed ahead and taken after the first line.
  struct Case {
    std::string key;
    std::vector<int> pauses_after;
    int last_line;
  } cases[] = {
      {"S", {}, 1},  // stops after the line being shown
      {"s", {}, 1},
      {"P", {1, 23}, 30},  // a pause at once, the next one 22 lines later
      {"p", {1, 23}, 30},
      {"x", {21}, 30},  // other keys are taken and ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    WriteNumberedNews(kNewsFile, 30);
    FreshPort("");
    port_.input = c.key;
    Listing listing = ListAndCount(kNewsFile);
    EXPECT_EQ(listing.pauses_after, c.pauses_after);
    EXPECT_EQ(listing.last_line, c.last_line);
  }
}

TEST_F(NewsScreens, CursorKeysAndPastedTextNeverHoldTheListingUp) {
  // Typed ahead, they are passed over by the look at the keys between
  // lines: the listing waits only at its page pause, where a space goes on.
  static int waits;
  for (const char* keys : {"\x1b[B", "\x1b[A\x1b[6~", "\x1b[200~S\x1b[201~"}) {
    SCOPED_TRACE(keys);
    WriteNumberedNews(kNewsFile, 30);
    FreshPort("");
    port_.input = keys;
    waits = 0;
    port_.on_idle = [](MemoryPort& port) {
      ++waits;
      port.input += ' ';
    };
    ListNewsFile(kNewsFile);
    EXPECT_EQ(waits, 1);
    EXPECT_NE(Shown().find("line 30"), std::string::npos);
  }
}

TEST_F(NewsScreens, ShortAndMissingFilesListOneEmptyLine) {
  for (const char* bytes : {"", "only the first line\r\n"}) {
    ASSERT_EQ(ReplaceFile(kNewsFile, bytes), 0);
    FreshPort("");
    ListNewsFile(kNewsFile);
    EXPECT_EQ(Shown(), "\n") << bytes;
  }
  FreshPort("");
  ListNewsFile("missing.nws");
  EXPECT_EQ(Shown(), "\n");
}

TEST_F(NewsScreens, NewsPromptAnswers) {
  struct Case {
    std::string keys;
    bool old_news;
    std::string shown;      // expected on the screen after the prompt
    std::string not_shown;
  } cases[] = {
      {"\r", true, "News: CContinue\n", "old story"},
      {"zc", true, "News: CContinue\n", "old story"},
      {"C", true, "News: CContinue\n", "old story"},
      {"y ", true, "News: CYesterday\n", "Sorry"},
      {"Y ", false, "Sorry, No old news available at this time.\n[Press Any Key]", "hidden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    std::filesystem::remove(kOldNewsFile);
    if (c.old_news) { ASSERT_EQ(ReplaceFile(kOldNewsFile, "hidden\r\nold story\r\n"), 0); }
    WriteNumberedNews(kNewsFile, 2);
    FreshPort("");
    TypeWhenAsked(c.keys);
    NewsPrompt();
    EXPECT_EQ(typed_later, "");  // every key scripted was used
    std::string screen = Shown();
    EXPECT_NE(screen.find("line 2\n(C)ontinue Game or View (Y)esterday's News: C"),
              std::string::npos) << screen;
    EXPECT_NE(screen.find(c.shown), std::string::npos) << screen;
    EXPECT_EQ(screen.find(c.not_shown), std::string::npos) << screen;
    if (c.keys == "y ") { EXPECT_NE(screen.find("old story\n[Press Any Key]"), std::string::npos); }
    EXPECT_EQ(TestDelayTotalMs(), 1000);
  }
}

TEST_F(NewsScreens, AnnouncementsNeedTwoCharactersAndKeepPipeCodes) {
  player = BlankPlayer();
  player.virus_name.Set("|10Glop");
  struct Case {
    std::string typed;
    std::string stored;  // the whole news file afterwards
  } cases[] = {
      {"", ""},
      {"x", ""},
      {"hi", "|05|10Glop |13says|10:|07\r\nhi\r\n\r\n"},
      {"|12red \xAE news \xAF", "|05|10Glop |13says|10:|07\r\n|12red \xAE news \xAF\r\n\r\n"},
      // Stops at 75 characters; 183 is not taken.
      {std::string(80, 'a'), "|05|10Glop |13says|10:|07\r\n" + std::string(75, 'a') + "\r\n\r\n"},
      {"a\xB7" "b", "|05|10Glop |13says|10:|07\r\nab\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_EQ(ReplaceFile(kNewsFile, ""), 0);
    port_.input = c.typed + "\r";
    port_.input_pos = 0;
    MakeAnnouncement();
    EXPECT_EQ(Read(kNewsFile), c.stored);
  }
  EXPECT_NE(Shown().find("You have one line to put in the daily news for others to read."),
            std::string::npos);
}

// Lines a hook adds after today's news: "line 16" to "line 40".
std::vector<std::string> LinesSixteenToForty() {
  std::vector<std::string> lines;
  for (int i = 16; i <= 40; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}
std::vector<std::string> NoLines() { return {}; }

// The hook put back whatever a test does.
struct FurtherNews {
  explicit FurtherNews(std::vector<std::string> (*hook)()) { further_news_hook = hook; }
  ~FurtherNews() { further_news_hook = nullptr; }
};

TEST_F(NewsScreens, FurtherNewsJoinsTodaysListingBeforeThePrompt) {
  FurtherNews further(LinesSixteenToForty);
  struct Case {
    std::string typed_ahead;  // taken by the listing after its first line
    std::vector<int> pauses_after;
    int last_line;
  } cases[] = {
      {"", {21}, 40},        // one listing: the page pause falls in the added lines
      {"P", {1, 23}, 40},    // and the next pause 22 lines on, across the join
      {"S", {}, 1},          // S stops the added lines too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed_ahead);
    WriteNumberedNews(kNewsFile, 15);
    FreshPort(c.typed_ahead);
    // Pauses get a space, the news prompt (its shown default C last) a C.
    port_.on_idle = [](MemoryPort& port) {
      port.input += port.Sent().back() == 'C' ? 'C' : ' ';
    };
    NewsPrompt();
    Listing listing;
    for (const std::string& line : SplitTextLines(Shown())) {
      if (line.rfind("line ", 0) == 0) listing.last_line = std::stoi(line.substr(5));
      if (line.find("[Press Any Key]") != std::string::npos)
        listing.pauses_after.push_back(listing.last_line);
    }
    EXPECT_EQ(listing.pauses_after, c.pauses_after);
    EXPECT_EQ(listing.last_line, c.last_line);
    std::string last = "line " + std::to_string(c.last_line) + "\n(C)ontinue Game";
    EXPECT_NE(Shown().find(last), std::string::npos) << Shown();
  }
}

TEST_F(NewsScreens, FurtherNewsIsNotYesterdaysAndNoLinesChangeNothing) {
  ASSERT_EQ(ReplaceFile(kOldNewsFile, "hidden\r\nold story\r\n"), 0);
  auto visit = [this](std::vector<std::string> (*hook)(), const std::string& keys) {
    FurtherNews further(hook);
    WriteNumberedNews(kNewsFile, 2);
    FreshPort("");
    TypeWhenAsked(keys);
    NewsPrompt();
    return port_.Sent();
  };
  std::string without = visit(nullptr, "y ");
  EXPECT_EQ(visit(NoLines, "y "), without);
  std::string with = visit(LinesSixteenToForty, " y ");  // a page pause first
  std::string yesterday = with.substr(with.find("Yesterday"));
  EXPECT_NE(yesterday.find("old story"), std::string::npos);
  EXPECT_EQ(yesterday.find("line 16"), std::string::npos);
  EXPECT_NE(with.find("line 40"), std::string::npos);
}

}  // namespace
