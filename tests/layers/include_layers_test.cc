/*
 * Checks the include rule in three stages: first the reading of one line, then the ranks of the
 * folders, then the walk over a whole tree. The walk runs on small trees written into a temporary
 * folder, where the expected breaches are known exactly, and last on the game's real sources under
 * LAYERS_SOURCE_DIR. The real run fails with the description of each breach, so its message says
 * which line to change.
 */
#include "tests/layers/include_layers.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/temp_game_dir.h"

namespace {

TEST(IncludeLayers, ReadsTheHeaderOfAnIncludeLineOnly) {
  struct Case {
    const char* line;
    const char* header;  // nullptr: not an include
  };
  // Blanks around the # and a trailing comment are allowed, but a commented-out include, a quoted
  // name in a #define, a missing end quote and #include_next give no header.
  const Case cases[] = {
      {"#include \"shell/game.h\"", "shell/game.h"},
      {"  #  include   <league/state.h>  // why", "league/state.h"},
      {"#include <string>", "string"},
      {"// #include \"shell/game.h\"", nullptr},
      {"#define INCLUDE \"shell/game.h\"", nullptr},
      {"#include \"shell/unterminated.h", nullptr},
      {"#include_next <shell/game.h>", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    std::optional<std::string> header = IncludedHeader(c.line);
    if (c.header == nullptr) {
      EXPECT_FALSE(header) << c.line;
    } else {
      // The "(none)" fallback makes a header that was not found fail as a plain mismatch, without
      // reading an empty optional.
      EXPECT_EQ(header.value_or("(none)"), c.header) << c.line;
    }
  }
}

TEST(IncludeLayers, RanksFollowTheOrderLowestFirst) {
  EXPECT_EQ(LayerRank("platform"), 0);
  EXPECT_LT(LayerRank("records"), LayerRank("community"));
  EXPECT_LT(LayerRank("shop"), LayerRank("league"));
  EXPECT_LT(LayerRank("league"), LayerRank("shell"));
  EXPECT_EQ(LayerRank("tools"), static_cast<int>(LayerOrder().size()) - 1);
  // A folder without a rank gives -1, which stays apart from platform's valid rank 0.
  EXPECT_EQ(LayerRank("tests"), -1);
  EXPECT_EQ(LayerRank(""), -1);
}

class LayerTree : public ::testing::Test {
 protected:
  void Write(const std::string& name, const std::string& text) { tree_.Write(name, text); }
  TempGameDir tree_{TempGameDir::kStayOutside, "layers"};
};

TEST_F(LayerTree, AnIncludeOfAHigherFolderIsNamedAndLowerOrSameFolderOnesPass) {
  Write("platform/clock.h", "#pragma once\n");
  Write("door/door.h", "#include \"platform/clock.h\"\n");
  Write("records/player.cc",
        "#include \"records/player.h\"\n"
        "#include <string>\n"
        "#include \"door/door.h\"\n"
        "#include \"shell/game.h\"\n"
        "#include <league/state.h>\n");
  Write("records/deep/inner.h", "// a folder inside keeps its folder's rank\n#include \"combat/x.h\"\n");
  Write("records/notes.txt", "#include \"shell/game.h\"\n");  // not a source file
  Write("shell/menu.cc", "#include \"league/state.h\"\n#include \"tools/listings.h\"\n");
  Write("tools/zeldata.cc", "#include \"shell/menu.h\"\n#include \"platform/clock.h\"\n");
  Write("tests/records/player_test.cc", "#include \"tools/zeldata.h\"\n");  // tests may include anything
  Write("data/odd.cc", "#include \"tools/zeldata.h\"\n");  // no rank, not checked

  std::vector<LayerBreach> found = FindLayerBreaches(tree_.path());
  std::vector<std::string> described;
  for (const LayerBreach& breach : found) described.push_back(DescribeBreach(breach));
  // The order is by path, not by writing: records/deep/inner.h comes before records/player.cc. The
  // headers named, such as combat/x.h, need not exist in the tree.
  EXPECT_EQ(described, (std::vector<std::string>{
                           "records/deep/inner.h:2: includes combat/x.h (combat ranks above records)",
                           "records/player.cc:4: includes shell/game.h (shell ranks above records)",
                           "records/player.cc:5: includes league/state.h (league ranks above records)",
                           "shell/menu.cc:2: includes tools/listings.h (tools ranks above shell)",
                       }));
}

TEST_F(LayerTree, ATreeWithoutSomeFoldersIsCheckedForTheOnesItHas) {
  Write("door/input.cc", "#include \"records/player.h\"\n");
  std::vector<LayerBreach> found = FindLayerBreaches(tree_.path());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].file, "door/input.cc");
  EXPECT_EQ(found[0].line, 1);
  EXPECT_EQ(found[0].header, "records/player.h");
}

// The game's own sources keep the rule.
TEST(IncludeLayers, NoFolderOfTheGameIncludesAHigherOne) {
  std::filesystem::path root = LAYERS_SOURCE_DIR;
  // Missing folders are skipped, so a wrong root would give an empty report and pass; this stops
  // the test first.
  ASSERT_TRUE(std::filesystem::is_regular_file(root / "records" / "player.h")) << root;
  std::string report;
  for (const LayerBreach& breach : FindLayerBreaches(root)) report += DescribeBreach(breach) + "\n";
  EXPECT_EQ(report, "") << "a lower folder includes a higher one; call up through a hook instead";
}

}  // namespace
