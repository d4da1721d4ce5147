#include "records/bulletin_append.h"

#include <sys/stat.h>

#include "community/news.h"
#include "records/bulletins.h"
#include "tests/records/file_events.h"
#include "tests/records/game_dir_fixture.h"

namespace {

using GrowingBulletin = GameDirTest;

constexpr char kTitle[] = "Zelvina: today's news";

std::string Read(const std::string& name) {
  std::string bytes;
  ReadWholeFile(name, bytes);
  return bytes;
}

// The three documents as one string, for comparing two renderings.
std::string Documents(const std::string& dir, const std::string& base) {
  return Read(dir + "/" + base + ".ans") + "\n--\n" + Read(dir + "/" + base + ".txt") +
         "\n--\n" + Read(dir + "/" + base + ".html");
}

// The source: a file of CR LF lines, the first one hidden by the bulletin.
void WriteSource(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  ASSERT_EQ(ReplaceFile("source.txt", bytes), 0);
}

void AppendSource(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  ASSERT_EQ(AppendToFile("source.txt", bytes), 0);
}

// Writes the foreground and background fields of the note over, each two
// digits, leaving the rest as the rendering wrote it.
void SetNoteColours(const char* foreground, const char* background) {
  std::string note = Read("bulletins/news.end");
  constexpr size_t kForegroundAt = 21 + 21 + 21;  // after the words, inode and size
  ASSERT_GT(note.size(), kForegroundAt + 5);
  note.replace(kForegroundAt, 2, foreground);
  note.replace(kForegroundAt + 3, 2, background);
  ASSERT_EQ(ReplaceFile("bulletins/news.end", note), 0);
}

int RenderWhole(const std::vector<std::string>& shown) {
  return RenderGrowingBulletin(kBulletinDir, "news", kTitle, shown, SourceEndOf("source.txt"),
                               true);
}

// Entries whose colours carry from one line to the next, backgrounds left
// on at a line end, a code cut in two by nothing, line breaks and empty
// lines: after each append, the bulletin is byte for byte what a whole
// rendering of every line gives.
TEST_F(GrowingBulletin, EachAppendGivesWhatAWholeRenderingGives) {
  const std::vector<std::vector<std::string>> entries = {
      {"|13Blob|05 was killed by |13COMMAND.COM|05 today.", ""},
      {"|05Ooze |13says|10:|07", "no codes, so in the colour left set", ""},
      {"|20|15Suicidal|00 on blue|16", "still |17on red at the end"},
      {"|CLnot a screen|CRbut a break", "<&> \"quoted\" \xAE\xAF", ""},
      {""},
      {"`1backtick `acolours |1", "|9 the last code left open"},
  };
  std::vector<std::string> shown;  // what the bulletin shows: all but line 1
  WriteSource({"Zelvina news of 2026-12-22", "|07Todays Headline:"});
  shown.push_back("|07Todays Headline:");
  ASSERT_EQ(RenderWhole(shown), 0);
  for (const auto& entry : entries) {
    SourceEnd before = SourceEndOf("source.txt");
    AppendSource(entry);
    ASSERT_TRUE(AppendToGrowingBulletin(kBulletinDir, "news", entry, before,
                                        SourceEndOf("source.txt")))
        << entry[0];
    shown.insert(shown.end(), entry.begin(), entry.end());
    ASSERT_EQ(WriteBulletin("whole", "news", kTitle, shown), 0);
    EXPECT_EQ(Documents(kBulletinDir, "news"), Documents("whole", "news")) << entry[0];
  }
}

// Whatever makes the bulletin differ from what the last rendering noted
// refuses the append, and the documents stay as they were; a whole
// rendering makes appends go again.
TEST_F(GrowingBulletin, AnAppendIsRefusedWhenTheBulletinIsNotAsNoted) {
  struct Case {
    const char* what;
    void (*meddle)();
  };
  const Case cases[] = {
      {"no note", [] { unlink("bulletins/news.end"); }},
      {"a damaged note", [] { ReplaceFile("bulletins/news.end", "zelvina bulletin end 1 2 3"); }},
      // No code sets a foreground above 15 or a background above 7.
      {"a note with foreground 20", [] { SetNoteColours("20", "00"); }},
      {"a note with background 12", [] { SetNoteColours("07", "12"); }},
      {"a document changed by hand", [] { AppendToFile("bulletins/news.txt", "x"); }},
      {"a document replaced", [] { ReplaceFile("bulletins/news.html", "<p>mine</p>"); }},
      {"a document gone", [] { unlink("bulletins/news.ans"); }},
      {"a link in a document's place",
       [] {
         unlink("bulletins/news.ans");
         symlink("../elsewhere", "bulletins/news.ans");
       }},
      {"the source grew without the bulletin", [] { AppendSource({"unseen"}); }},
      {"the source replaced", [] { WriteSource({"Zelvina news of 2026-12-23", "new"}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSource({"mark", "first"});
    ASSERT_EQ(RenderWhole({"first"}), 0);
    c.meddle();
    std::string documents = Documents(kBulletinDir, "news");
    std::string elsewhere = Read("elsewhere");
    SourceEnd before = SourceEndOf("source.txt");
    AppendSource({"second"});
    EXPECT_FALSE(AppendToGrowingBulletin(kBulletinDir, "news", {"second"}, before,
                                         SourceEndOf("source.txt")));
    EXPECT_EQ(Documents(kBulletinDir, "news"), documents);
    EXPECT_EQ(Read("elsewhere"), elsewhere);
    unlink("bulletins/news.ans");
    std::string source = Read("source.txt");
    ASSERT_EQ(RenderWhole(NewsBulletinLines(source)), 0);
    before = SourceEndOf("source.txt");
    AppendSource({"third"});
    EXPECT_TRUE(AppendToGrowingBulletin(kBulletinDir, "news", {"third"}, before,
                                        SourceEndOf("source.txt")));
  }
  // A source that does not end with a whole line gets no note: what is
  // appended to it joins its last line.
  ASSERT_EQ(ReplaceFile("source.txt", "mark\r\nhalf a li"), 0);
  ASSERT_EQ(RenderGrowingBulletin(kBulletinDir, "news", kTitle, {"half a li"},
                                  SourceEndOf("source.txt"), false),
            0);
  EXPECT_LT(FileSize("bulletins/news.end"), 0);
}

// A bulletins folder swapped for a link to a copy of it, note and all, is
// not written through: the append is refused and the copy stays as it was.
TEST_F(GrowingBulletin, AnAppendIsNeverWrittenThroughAFolderLink) {
  WriteSource({"mark", "first"});
  ASSERT_EQ(RenderWhole({"first"}), 0);
  ASSERT_EQ(rename(kBulletinDir, "elsewhere"), 0);
  ASSERT_EQ(symlink("elsewhere", kBulletinDir), 0);
  std::string documents = Documents("elsewhere", "news");
  SourceEnd before = SourceEndOf("source.txt");
  AppendSource({"second"});
  EXPECT_FALSE(AppendToGrowingBulletin(kBulletinDir, "news", {"second"}, before,
                                       SourceEndOf("source.txt")));
  EXPECT_EQ(Documents("elsewhere", "news"), documents);
}

// The documents stay open from one append to the next; one whose name
// has since been given to another file (a copy, the same size, so the note
// still matches it) or to a link to it is not written through the old
// file: the copy takes the lines, a link is refused.
TEST_F(GrowingBulletin, AKeptDocumentIsWrittenOnlyWhileItsNameLeadsToIt) {
  struct Case {
    const char* what;
    const char* in_its_place;  // "copy" or "link"
  };
  for (const Case& c : {Case{"moved aside for a copy", "copy"}, Case{"moved behind a link", "link"}}) {
    SCOPED_TRACE(c.what);
    unlink("bulletins/news.txt");
    unlink("moved.txt");
    WriteSource({"mark", "first"});
    ASSERT_EQ(RenderWhole({"first"}), 0);
    SourceEnd before = SourceEndOf("source.txt");
    AppendSource({"second"});
    ASSERT_TRUE(AppendToGrowingBulletin(kBulletinDir, "news", {"second"}, before,
                                        SourceEndOf("source.txt")));
    ASSERT_EQ(rename("bulletins/news.txt", "moved.txt"), 0);
    const std::string moved = Read("moved.txt");
    if (std::string(c.in_its_place) == "copy")
      ASSERT_EQ(ReplaceFile("bulletins/news.txt", moved), 0);
    else
      ASSERT_EQ(symlink("../moved.txt", "bulletins/news.txt"), 0);
    before = SourceEndOf("source.txt");
    AppendSource({"third"});
    const bool taken = AppendToGrowingBulletin(kBulletinDir, "news", {"third"}, before,
                                               SourceEndOf("source.txt"));
    EXPECT_EQ(Read("moved.txt"), moved);
    if (std::string(c.in_its_place) == "copy") {
      EXPECT_TRUE(taken);
      EXPECT_EQ(Read("bulletins/news.txt"), moved + "third\r\n");
    } else {
      EXPECT_FALSE(taken);
    }
  }
}

// The game's news: an entry reaches the bulletins without the news file
// being read or the bulletins replaced, and they stay what the whole day's
// news renders to; the rollover begins them anew.
TEST_F(GrowingBulletin, NewsEntriesGrowTheNewsBulletins) {
  today = {21, 12, 2026};
  NewsDayRollover();
  today = {22, 12, 2026};
  NewsDayRollover();  // today's news, begun from yesterday's
  FileEvents game(".");
  FileEvents bulletins(kBulletinDir);
  for (int i = 0; i < 5; ++i) {
    AddNewsEntry({"|13Virus " + std::to_string(i) + "|05 did something|08!", "|07and more"});
    AddNewsLine("|20|15a line on blue");
  }
  EXPECT_EQ(game.Opens(kNewsFile), 10) << "the appends' own opens, no read";
  for (const char* name : {"news.ans", "news.txt", "news.html"})
    EXPECT_EQ(bulletins.Replaces(name), 0) << name;
  ASSERT_EQ(WriteBulletin("whole", "news", kTitle, NewsBulletinLines(Read(kNewsFile))), 0);
  EXPECT_EQ(Documents(kBulletinDir, "news"), Documents("whole", "news"));
  EXPECT_NE(Read("bulletins/news.txt").find("Virus 4 did something!"), std::string::npos);

  // A news file removed by hand is begun again, its bulletins with it.
  unlink(kNewsFile);
  AddNewsLine("after the removal");
  ASSERT_EQ(WriteBulletin("whole", "news", kTitle, NewsBulletinLines(Read(kNewsFile))), 0);
  EXPECT_EQ(Documents(kBulletinDir, "news"), Documents("whole", "news"));
  EXPECT_EQ(Read("bulletins/news.txt").find("Virus 4"), std::string::npos);
}

}  // namespace
