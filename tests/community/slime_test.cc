/*
 * Tests a message board stored as a file of eighteen lines: nine posts, oldest first, each an
 * author line followed by a text line. The first cases work on strings alone, the next ones go
 * through the stored file, and the last ones type keys into a memory port and compare both the
 * screen and the file. Random numbers and the clock are replaced through hooks or a script where a
 * case depends on them, so the expected canned post is known beforehand. Cases that post through
 * the file call EnsureSlimeBoard first, and the newest post is then found at indexes 16 and 17.
 */
#include "community/slime.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "community/news.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "records/game.h"

// The visit fixture of the combat tests: temporary game dir, memory port,
// scripted generator.
#include "tests/combat/combat_fixture.h"

namespace {

class SlimeFileTest : public combat_test::Visit {
 protected:
  static std::vector<std::string> BoardLines() {
    return SplitLines(combat_test::ReadFile(kSlimeFile));
  }
};

TEST(SlimeBoardTest, NewBoardIsSixteenEmptyLinesAndQuillon) {
  std::vector<std::string> lines = SplitLines(NewSlimeBoard());
  // The size is asserted, not just expected, because the lines below index up to 17 and would read
  // past the end of a shorter vector.
  ASSERT_EQ(lines.size(), 18u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(lines[i], "") << i;
  EXPECT_EQ(lines[16], "|07- |15quillon");
  EXPECT_EQ(lines[17],
            "|14So you think your good enough to be a virus.. We'll see!");
  // Splitting strips the line ends, so the raw bytes are checked as well: the empty lines must be
  // CR LF pairs.
  EXPECT_EQ(NewSlimeBoard().substr(0, 4), "\r\n\r\n");
}

TEST(SlimeBoardTest, PostDropsTheOldestAndKeepsEighteenLines) {
  struct Case {
    const char* name;
    std::string before;
    std::vector<std::string> kept;  // lines 1-16 of the result
  };
  std::string long_line(130, 'x');
  std::vector<std::string> sixteen_empty(16, "");
  // In the bare LF case a1 and t1 are the oldest post and go, a2 and t2 move to the top, and
  // fourteen empty lines fill the gap. The 130 character line stands third, so it ends up first
  // and loses its last 30 characters.
  std::vector<Case> cases = {
      {"empty file", "", sixteen_empty},
      {"short file, bare LF",
       "a1\nt1\na2\nt2\n",
       {"a2", "t2", "", "", "", "", "", "", "", "", "", "", "", "", "", ""}},
      {"long lines are cut to 100",
       "a\r\nt\r\n" + long_line + "\r\n",
       {std::string(100, 'x'), "", "", "", "", "", "", "", "", "", "", "", "",
        "", "", ""}},
      {"no line end on the last line",
       "a\r\nt\r\nkeep",
       {"keep", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""}},
  };
  // A file longer than 18 lines loses everything after line 18.
  std::string twenty;
  std::vector<std::string> third_to_eighteenth;
  for (int i = 1; i <= 20; ++i) {
    twenty += "L" + std::to_string(i) + "\r\n";
    if (i >= 3 && i <= 18) third_to_eighteenth.push_back("L" + std::to_string(i));
  }
  cases.push_back({"twenty lines", twenty, third_to_eighteenth});

  for (const Case& c : cases) {
    std::string after = SlimeBoardAfterPost(c.before, "Gunk", "|14", "hi |12there");
    std::vector<std::string> lines = SplitLines(after);
    ASSERT_EQ(lines.size(), 18u) << c.name;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(lines[i], c.kept[i]) << c.name << " " << i;
    EXPECT_EQ(lines[16], "|07- |15Gunk") << c.name;
    // A colour code inside the text is stored untouched; the post's own colour goes in front and
    // |16 closes the line.
    EXPECT_EQ(lines[17], "|14hi |12there|16") << c.name;
    EXPECT_EQ(after.substr(after.size() - 2), "\r\n") << c.name;
  }

  // A line break in a damaged virus name stays inside the author line.
  std::vector<std::string> lines =
      SplitLines(SlimeBoardAfterPost(NewSlimeBoard(), "Gu\r\nnk", "|14", "hi"));
  ASSERT_EQ(lines.size(), 18u);
  // CR and LF each turn into one space, hence the two spaces. A real break here would add a line
  // and shift the pairing of authors and texts.
  EXPECT_EQ(lines[16], "|07- |15Gu  nk");
  EXPECT_EQ(lines[17], "|14hi|16");
}

TEST(SlimeBoardTest, EachCannedPostHasItsShareOfTheTwentyFiveDraws) {
  std::map<std::string, int> draws;
  // Runs through each value of the draw once, so the counts are exact shares: seven authors with 3
  // and two with 2 make 25. Comparing whole maps also catches an author who is not expected.
  for (int v = 1; v <= 25; ++v) ++draws[DefaultSlimePostFor(v).author];
  std::map<std::string, int> expected = {
      {"Zelvina", 2},  {"Mirabeth", 3},   {"quillon and fennick", 3},
      {"Zvof", 3},     {"Harlan Quist", 3}, {"Petrel", 3},
      {"Tobin Hask", 3}, {"Glimmer", 3},  {"Nils Barrow", 2}};
  EXPECT_EQ(draws, expected);
  // Spot checks that the shares sit on the right numbers, which the counts alone can't show. 0 and
  // 26 lie just outside the draw and fall back to Zelvina's post.
  struct { int v; const char* author; } picks[] = {
      {1, "Zelvina"}, {17, "Zelvina"}, {10, "Mirabeth"}, {12, "Tobin Hask"},
      {14, "Petrel"}, {15, "Zvof"}, {21, "Glimmer"}, {25, "Nils Barrow"},
      {0, "Zelvina"}, {26, "Zelvina"}};
  for (const auto& p : picks) EXPECT_STREQ(DefaultSlimePostFor(p.v).author, p.author) << p.v;
}

// Nine posts of two lines fill all eighteen, so the ninth pushes out the quillon post that a new
// board starts with. Post i sits at indexes 2i-2 and 2i-1, which puts the ninth at 16 and 17.
TEST_F(SlimeFileTest, NinePostsOnANewBoardLeaveOnlyTheNineNewest) {
  EnsureSlimeBoard();
  for (int i = 1; i <= 9; ++i)
    AddSlimePost("Author" + std::to_string(i), "|14", "text " + std::to_string(i));
  std::vector<std::string> lines = BoardLines();
  ASSERT_EQ(lines.size(), 18u);
  for (int i = 1; i <= 9; ++i) {
    EXPECT_EQ(lines[2 * i - 2], "|07- |15Author" + std::to_string(i));
    EXPECT_EQ(lines[2 * i - 1], "|14text " + std::to_string(i) + "|16");
  }
}

TEST_F(SlimeFileTest, ExistingBoardIsNotRecreated) {
  // One line is not a full board, yet it must survive: the file's existence decides, not its
  // shape.
  ASSERT_EQ(ReplaceFile(kSlimeFile, "mine\r\n"), 0);
  EnsureSlimeBoard();
  std::string contents;
  ASSERT_TRUE(ReadWholeFile(kSlimeFile, contents));
  EXPECT_EQ(contents, "mine\r\n");
}

TEST_F(SlimeFileTest, DefaultPostIsDrawnFromTwentyFiveAndWrittenInBrown) {
  // Static, so that the lambda below can write to it without a capture.
  static int asked = 0;
  random_hook = [](int32_t n) -> int32_t {
    asked = n;
    return 16;  // v = 17
  };
  EnsureSlimeBoard();
  AddDefaultSlimePost();
  EXPECT_EQ(asked, 25);
  std::vector<std::string> lines = BoardLines();
  ASSERT_EQ(lines.size(), 18u);
  // The starting post has moved up by one pair, from index 16 to 14.
  EXPECT_EQ(lines[14], "|07- |15quillon");
  EXPECT_EQ(lines[16], "|07- |15Zelvina");
  EXPECT_EQ(lines[17], "|06Has anyone seen my sister, Mirabeth?|16");
}

// Two nodes posting at the same moment: every post survives, because each
// read-change-replace holds the board's lock.
TEST_F(SlimeFileTest, PostsFromTwoNodesAtOnceAreNotLost) {
  EnsureSlimeBoard();
  pid_t children[2];
  for (int node = 0; node < 2; ++node) {
    children[node] = fork();
    ASSERT_GE(children[node], 0);
    if (children[node] == 0) {
      for (int i = 0; i < 4; ++i)
        AddSlimePost("node" + std::to_string(node), "|14", std::to_string(i));
      // Leaves the child at once, without returning into the test framework or running the
      // fixture's teardown, which belongs to the parent.
      _exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<std::string> lines = BoardLines();
  ASSERT_EQ(lines.size(), 18u);
  int per_node[2] = {0, 0};
  // Eight posts take sixteen lines, so none is pushed out by the limit. The order between the
  // nodes is open, so the author lines, at even indexes, are counted instead of compared by
  // position.
  for (size_t i = 0; i < lines.size(); i += 2) {
    if (lines[i] == "|07- |15node0") ++per_node[0];
    if (lines[i] == "|07- |15node1") ++per_node[1];
  }
  EXPECT_EQ(per_node[0], 4);
  EXPECT_EQ(per_node[1], 4);
}

}  // namespace

// --- The board on the caller's screen ---


namespace {

using SlimeVisit = combat_test::Visit;

// Keys other than Y, N and Enter are passed over, and case does not matter: "x1 Y" skips three
// characters before it answers yes.
TEST_F(SlimeVisit, YeahNopeTakesYOrNAndEnterForTheDefault) {
  struct Case {
    char default_letter;
    const char* keys;
    bool yes;
  } cases[] = {
      {'N', "\r", false}, {'N', "y", true}, {'N', "x1 Y", true},
      {'Y', "\r", true},  {'N', "n", false}, {'Y', "zN", false},
  };
  for (const Case& c : cases) {
    ClearSent();
    Keys(c.keys);
    EXPECT_EQ(YeahNopePrompt(c.default_letter), c.yes) << c.keys;
    // The default letter is shown first; the backspace then lets the answer's first letter
    // overwrite it.
    EXPECT_EQ(Screen(), std::string(1, c.default_letter) +
                            (c.yes ? "\bYeah!!\r\n" : "\bNope!!\r\n"))
        << c.keys;
  }
}

TEST_F(SlimeVisit, EnterLeavesTheBoardAndAMissingBoardIsMade) {
  scripted::Script draws;
  Keys("\r");
  ShowSlimeBoard();
  EXPECT_EQ(combat_test::ReadFile(kSlimeFile), NewSlimeBoard());
  std::string rule(70, '\xC4');
  std::string expected = "After tuning into the local slime, you hear:\r\n" + rule + "\r\n";
  for (int i = 0; i < 16; ++i) expected += "\r\n";
  expected += "- quillon\r\nSo you think your good enough to be a virus.. We'll see!\r\n";
  expected += rule + "\r\nSay Something? N\bNope!!\r\n";
  EXPECT_EQ(Screen(), expected);
  EXPECT_TRUE(scripted::asked.empty());  // no post, no draw
}

TEST_F(SlimeVisit, PostIsStoredAsTypedAndShownInColour) {
  EnsureSlimeBoard();
  player.virus_name.Set("|10Gnasher");
  scripted::Script draws({0});  // Random(5) + 1 = 1: no canned post
  // 183 is not taken; the post stops at 70 characters.
  std::string typed = "hi |12there\xB7\xFE" + std::string(70, 'x');
  Keys("Y" + typed + "\r");
  ShowSlimeBoard();
  std::vector<std::string> lines = SplitLines(combat_test::ReadFile(kSlimeFile));
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[14], "|07- |15quillon");
  EXPECT_EQ(lines[16], "|07- |15|10Gnasher");
  // "hi |12there" takes 11 places and the FE byte one more, which leaves room for 58 of the
  // seventy x. The colour code counts towards the limit like any other text.
  std::string kept = "hi |12there\xFE" + std::string(70 - 12, 'x');
  EXPECT_EQ(lines[17], "|14" + kept + "|16");
  EXPECT_EQ(scripted::asked, std::vector<int32_t>{5});
  EXPECT_NE(Screen().find("spill your guts. :\r\n"), std::string::npos);

  // The next look shows the post with its colours working.
  ClearSent();
  Keys("n");
  ShowSlimeBoard();
  // Looks at the raw bytes sent, because the colour shows up there as escape sequences.
  EXPECT_NE(port_.Sent().find("\x1b[1;31m\x1b[40mthere"), std::string::npos);
}

TEST_F(SlimeVisit, AnEmptyPostCanStillBeFollowedByACannedOne) {
  EnsureSlimeBoard();
  // Random(5) + 1 = 3; after the second seeding that number is passed
  // over, then v = 5.
  scripted::Script draws({2, 2, 4});
  Keys("Y\r");
  ShowSlimeBoard();
  std::vector<std::string> lines = SplitLines(combat_test::ReadFile(kSlimeFile));
  ASSERT_EQ(lines.size(), 18u);
  // The quillon post moved up by only one pair, so the empty text was not stored as a post of its
  // own.
  EXPECT_EQ(lines[14], "|07- |15quillon");
  EXPECT_EQ(lines[16], "|07- |15Harlan Quist");
  EXPECT_EQ(lines[17], "|06Please buy my crappy software!|16");
  EXPECT_EQ(scripted::asked, (std::vector<int32_t>{5, 5, 25}));
}

}  // namespace

namespace {

// The wall clock of the test below: one fixed millisecond of the day.
int clock_millisecond = 0;
// Splits the millisecond of the day into clock fields: 28751 gives 0:00:28 and 751 milliseconds.
// The date stays fixed, so only the time of day varies the seed.
LocalTime FixedClock() {
  LocalTime t;
  t.year = 2026, t.month = 12, t.day = 22;
  t.hour = clock_millisecond / 3600000;
  t.minute = clock_millisecond / 60000 % 60;
  t.second = clock_millisecond / 1000 % 60;
  t.millisecond = clock_millisecond % 1000;
  return t;
}

// Both draws of an empty post are seeded from the clock within the same
// millisecond, as on a real board. Over many moments of the day every one
// of the nine canned posts turns up, not only those the 1-in-5 draw's own
// number would pick again.
TEST_F(SlimeVisit, EveryCannedPostCanFollowAnEmptyPost) {
  EnsureSlimeBoard();
  clock_hook = FixedClock;
  std::map<std::string, int> authors;
  for (int moment = 0; moment < 3000 && authors.size() < 9; ++moment) {
    // Steps of about 28.75 seconds spread the moments over the day; the last possible one, 2999 *
    // 28751 = 86224249, is still below 86400000.
    clock_millisecond = moment * 28751 % 86400000;
    std::string before = combat_test::ReadFile(kSlimeFile);
    Keys("\r");
    SpillYourGuts();
    std::vector<std::string> lines = SplitLines(combat_test::ReadFile(kSlimeFile));
    // Not every empty post is followed by a canned one, so only a changed file counts; its newest
    // author is at index 16.
    if (combat_test::ReadFile(kSlimeFile) != before) ++authors[lines[16]];
  }
  // The hook is global and would otherwise freeze the clock for tests that run later.
  clock_hook = nullptr;
  EXPECT_EQ(authors.size(), 9u);
  for (const auto& [author, posts] : authors) EXPECT_GT(posts, 0) << author;
}

}  // namespace
