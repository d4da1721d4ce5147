// Bulletins for the BBS: pipe-coded text as an ANSI screen, plain text and
// an HTML page, the top list and news laid out in them, and the files kept
// up to date after saves and news entries.
#include "records/bulletins.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "community/news.h"
#include "door/sysop_log.h"
#include "records/bulletin_render.h"
#include "records/ranking.h"
#include "shell/maintenance.h"
#include "tests/records/game_dir_fixture.h"

namespace {

// Reset colours, clear the screen, cursor to the top left. The reset comes first because many
// terminals fill a cleared screen with the current background.
const char kAnsiStart[] = "\x1b[0m\x1b[2J\x1b[H";

struct RenderCase {
  const char* what;
  std::vector<std::string> lines;
  std::string ansi;  // after the clear screen, before the final reset
  std::string text;
};

// Pipe colours and ANSI colours are numbered differently. |13 is 8 + 5, bright magenta, so "1;35";
// |12 is 8 + 4, bright red, so "1;31"; |17 is 16 + 1, a blue background, so "44". A background is
// switched to 40 before the line break and set again on the next line, so that it does not run on
// to the edge of the screen.
TEST(BulletinRender, PipeCodesBecomeAnsiOrAreStripped) {
  const RenderCase cases[] = {
      {"foreground", {"|05Hi |13there"}, "\x1b[0;35;40mHi \x1b[0;1;35;40mthere\r\n", "Hi there\r\n"},
      {"background ends before the line end and comes back on the next line",
       {"|12|17Red", "on"},
       "\x1b[0;1;31;44mRed\x1b[0;1;31;40m\r\n\x1b[0;1;31;44mon\x1b[0;1;31;40m\r\n",
       "Red\r\non\r\n"},
      {"backtick colours, and a backtick that makes none",
       {"`!cy`zan"}, "\x1b[0;1;36;40mcy`zan\r\n", "cy`zan\r\n"},
      {"codes that are text", {"a|XYb|1"}, "a|XYb|1\r\n", "a|XYb|1\r\n"},
      {"|CR breaks the line, |CL is dropped", {"one|CRtwo|CL"}, "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
      {"control bytes never reach the file", {"ev\x1b[2Jil\a\x7F"}, "ev[2Jil\r\n", "ev[2Jil\r\n"},
      {"CP437 bytes stay", {"\xDA\xC4\xBF"}, "\xDA\xC4\xBF\r\n", "\xDA\xC4\xBF\r\n"},
      {"grey on black needs no code", {"plain", ""}, "plain\r\n\r\n", "plain\r\n\r\n"},
  };
  for (const RenderCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PipedToAnsi(c.lines), kAnsiStart + c.ansi + "\x1b[0m");
    EXPECT_EQ(PipedToPlainText(c.lines), c.text);
  }
}

TEST(BulletinRender, HtmlIsSelfContainedUtf8WithColoursAsClasses) {
  // The background goes on into the next line, as on the screen.
  std::string page = PipedToHtml("Zelvina: top <list>",
                                 {"|05\xDA\xC4\xBF |12|20hot", "|07\xDB\xB2\xB1\xB0 \xAE\xAF"});
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(page.find("<title>Zelvina: top &lt;list&gt;</title>"), std::string::npos);
  EXPECT_NE(page.find(".f13 { color: #ff55ff; }"), std::string::npos);
  EXPECT_NE(page.find(".b4 { background: #aa0000; }"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"f5\">\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 </span>"
                      "<span class=\"f12 b4\" style=\"color: #ffb3b3\">hot</span>\n"
                      "<span class=\"f7 b4\">\xE2\x96\x88\xE2\x96\x93\xE2\x96\x92\xE2\x96\x91 "
                      "\xC2\xAB\xC2\xBB</span>\n</pre>"),
            std::string::npos)
      << page;
  // Nothing runs and nothing is fetched.
  for (const char* outside : {"<script", "http:", "https:", "src=", "url(", "@import", "<link"})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
}

TEST(BulletinRender, NamesAreEscapedInHtml) {
  // Each special character is escaped once; "&amp;lt;" in the result would mean that the ampersand
  // was replaced after the "<".
  EXPECT_EQ(HtmlText("Goo<b>&\"'x"), "Goo&lt;b&gt;&amp;&quot;&#39;x");
  // Unescaped, this text would close the page's preformatted block and start a script.
  std::string page = PipedToHtml("t", {"|15</pre><script>alert(1)</script>"});
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_NE(page.find("&lt;/pre&gt;&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
}

class BulletinFiles : public GameDirTest {
 protected:
  static std::string Bulletin(const std::string& name) {
    std::string bytes;
    ReadWholeFile(std::string(kBulletinDir) + "/" + name, bytes);
    return bytes;
  }
  // Sizes fall as slots rise, Bug1 with 999 down to Bug100 with 900, so a virus's number is also
  // its rank.
  static ScoreImage ImageOf(int count) {
    ScoreImage image = BlankScoreImage();
    for (int slot = 1; slot <= count; ++slot)
      image[slot] = Virus("H" + std::to_string(slot), "Bug" + std::to_string(slot), 1000 - slot);
    return image;
  }
};

TEST_F(BulletinFiles, TopListHoldsEveryVirusInRankOrderTwoBoxesSideBySide) {
  ScoreImage image = ImageOf(100);
  std::swap(image[1], image[40]);  // not yet sorted: the bulletin shows the ranking
  image[7].dead = 1;
  std::vector<std::string> lines = TopBulletinLines(image);
  std::string text = PipedToPlainText(lines);
  // All 100, where the game's list stops at 96.
  for (int k = 1; k <= 100; ++k)
    EXPECT_NE(text.find("Bug" + std::to_string(k) + " "), std::string::npos) << k;
  EXPECT_NE(text.find("Bug7 D"), std::string::npos);
  EXPECT_NE(text.find("Bug8 A"), std::string::npos);
  EXPECT_NE(text.find("100 viruses"), std::string::npos);
  // Line 3 is the top border of two boxes; an entry row holds entry 1 on
  // the left and 17 on the right, 79 columns in all.
  std::vector<std::string> shown;
  for (const std::string& line : lines) shown.push_back(StripCodes(line));
  EXPECT_EQ(shown[2], "\xDA" + std::string(37, '\xC4') + "\xBF \xDA" + std::string(37, '\xC4') + "\xBF");
  EXPECT_EQ(shown[6].size(), 79u);
  // Each entry: the box side, a white full block, the grey row with the
  // name in black, the green A, a dark grey dotted leader to 30 columns and
  // the size, then a full block and the box side.
  EXPECT_EQ(lines[6],
            "|16|05\xB3 |15\xDB|23 |00Bug1 |02A|08................... 999   |08|16\xDB |05\xB3 "
            "|16|05\xB3 |15\xDB|23 |00Bug17 |02A|08.................. 983   |08|16\xDB |05\xB3");
}

TEST_F(BulletinFiles, ShortAndEmptyListsCloseTheirBoxes) {
  // The left box holds 16 entries, so these counts cover no entry, one entry, a full box and the
  // first entry of a second box.
  for (int count : {0, 1, 16, 17}) {
    SCOPED_TRACE(count);
    std::vector<std::string> lines = TopBulletinLines(ImageOf(count));
    int entries = 0, bottoms = 0;
    for (const std::string& line : lines) {
      std::string shown = StripCodes(line);
      for (size_t at = shown.find("Bug"); at != std::string::npos; at = shown.find("Bug", at + 1))
        ++entries;
      // C0h is the lower left corner in CP437, found once in each closed box. An empty list still
      // has one box to close.
      for (size_t at = shown.find('\xC0'); at != std::string::npos; at = shown.find('\xC0', at + 1))
        ++bottoms;
    }
    EXPECT_EQ(entries, count);
    EXPECT_EQ(bottoms, count > 16 ? 2 : 1);
  }
}

TEST_F(BulletinFiles, SavesNewsEntriesAndTheDailyPassRewriteThem) {
  WriteSlots({{1, Virus("OTHER", "Ooze<&>", 500)}, {2, Virus("TESTER", "Newbie", 100)}});
  EXPECT_NE(Bulletin("top.txt").find("Ooze<&> A"), std::string::npos);
  EXPECT_NE(Bulletin("top.html").find(">Ooze&lt;&amp;&gt; <"), std::string::npos);

  LoginPlayer();
  player.max_size = 900;
  SavePlayer();
  std::string top = Bulletin("top.txt");
  ASSERT_NE(top.find("Newbie"), std::string::npos);
  EXPECT_LT(top.find("Newbie"), top.find("Ooze"));
  EXPECT_NE(Bulletin("top.ans").find("\x1b["), std::string::npos);
  EXPECT_EQ(top.find('\x1b'), std::string::npos);

  today = {21, 12, 2026};  // yesterday's news day, which the pass rolls over
  NewsDayRollover();
  today = {22, 12, 2026};
  EXPECT_NE(Bulletin("news.txt").find("Todays Headline:"), std::string::npos);
  AddNewsLine("|13Newbie|05 did something|08!");
  EXPECT_NE(Bulletin("news.txt").find("Newbie did something!"), std::string::npos);
  EXPECT_NE(Bulletin("news.ans").find("Newbie\x1b[0;35;40m did something"), std::string::npos);
  EXPECT_NE(Bulletin("news.html").find("did something"), std::string::npos);

  // The daily pass rolls the news over and stores the revived players.
  ScoreImage image = Stored();
  for (int slot = 1; slot <= 2; ++slot) image[slot].dead = 1;
  WriteScoreImage(image);
  ASSERT_EQ(ReplaceFile(kMaintFile, "21\r\n12\r\n"), 0);
  port.input = " ";
  CheckMaintenance();
  EXPECT_EQ(Bulletin("news.txt").find("did something"), std::string::npos);
  EXPECT_NE(Bulletin("news.txt").find("Todays Headline:"), std::string::npos);
  std::string revived = Bulletin("top.txt");
  EXPECT_EQ(revived.substr(0, revived.find("A alive, D dead")).find(" D "), std::string::npos)
      << revived;
  std::string log;
  ReadWholeFile(kSysopLogFile, log);
  EXPECT_NE(log.find("maintenance: 0 players deleted; 2 revived"), std::string::npos) << log;
}

TEST_F(BulletinFiles, AFailedBulletinIsLoggedOnceAndTheSaveGoesOn) {
  // A plain file in the folder's place makes bulletin writes fail even for root, whom permission
  // bits would not stop.
  ASSERT_EQ(ReplaceFile(kBulletinDir, "a file where the folder should be"), 0);
  WriteSlots({{1, Virus("TESTER", "Stubborn", 100)}});
  LoginPlayer();
  player.max_size = 200;
  SavePlayer();
  SavePlayer();
  EXPECT_EQ(Stored()[1].max_size, 200);
  EXPECT_EQ(Stored()[1].virus_name.Get(), "Stubborn");
  std::string log;
  ReadWholeFile(kSysopLogFile, log);
  EXPECT_NE(log.find("bulletin not written: bulletins/top: Not a directory"), std::string::npos)
      << log;
  // WriteSlots and both saves try to write bulletins. First and last position being equal means
  // one log entry, since the check above has already found one.
  EXPECT_EQ(log.find("bulletin not written"), log.rfind("bulletin not written"));
}

}  // namespace
