#include "community/news.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "door/door.h"
#include "platform/files.h"
#include "shell/game.h"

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

class NewsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zelvina-news-XXXXXX";
    dir_ = mkdtemp(tmpl);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    random_hook = [](int32_t n) { return n - 1; };  // the last headline row
  }
  void TearDown() override {
    random_hook = nullptr;
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  static std::string Read(const std::string& name) {
    std::string bytes;
    ReadWholeFile(name, bytes);
    return bytes;
  }
  static std::string Lines(std::initializer_list<std::string> lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
  }
  std::string dir_;
  std::filesystem::path old_;
};

TEST(NewsFormat, FreshFileKeepsTheBannerWithinItsLimits) {
  std::vector<std::string> lines = FreshNewsLines(3);
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[0], "");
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

TEST_F(NewsFiles, AddNewsLineAppendsWholeLinesAndDropsControls) {
  AddNewsLine("|13Blob|16|05 crawled out of the pond today|08!");
  AddNewsLine("");
  AddNewsLine("bad\x1B[2Jline\r\nsplit");
  AddNewsLine(std::string(300, 'x'));
  EXPECT_EQ(Read(kNewsFile),
            Lines({"|13Blob|16|05 crawled out of the pond today|08!", "",
                   "bad[2Jlinesplit", std::string(255, 'x')}));
}

TEST_F(NewsFiles, RolloverCopiesTodayAndBeginsAFreshDay) {
  ASSERT_EQ(ReplaceFile(kNewsFile, "first\r\nsecond\r\nno ending"), 0);
  NewsDayRollover();
  EXPECT_EQ(Read(kOldNewsFile), Lines({"first", "second", "no ending"}));
  std::string fresh;
  for (const std::string& line : FreshNewsLines(11)) fresh += line + "\r\n";
  EXPECT_EQ(Read(kNewsFile), fresh);
  EXPECT_NE(fresh.find("WINDOWS 2000"), std::string::npos);

  // A second rollover with nothing in between keeps only the fresh file.
  NewsDayRollover();
  EXPECT_EQ(Read(kOldNewsFile), fresh);
}

TEST_F(NewsFiles, RolloverPicksEachHeadlineRow) {
  static int32_t drawn;
  random_hook = [](int32_t n) {
    EXPECT_EQ(n, kHeadlineCount);
    return drawn;
  };
  for (drawn = 0; drawn < kHeadlineCount; ++drawn) {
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

}  // namespace
