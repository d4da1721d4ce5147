#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "combat/riddle.h"
#include "combat/target.h"
#include "tests/tools/tools_fixture.h"
#include "tools/data_dir.h"
#include "tools/data_files.h"

namespace {

using tools_test::TempDir;

// Every shipped file decompiles to a source that compiles to the same bytes,
// so a sysop can edit an installation without losing anything.
TEST(Decompile, ShippedDataSurvivesARoundTrip) {
  TempDir built, sources, rebuilt;
  std::vector<std::string> messages;
  ASSERT_TRUE(CompileDirectory(tools_test::DataDir(), built.path(), messages))
      << (messages.empty() ? "" : messages[0]);
  ASSERT_TRUE(DecompileDirectory(built.path(), sources.path(), false, messages))
      << (messages.empty() ? "" : messages[0]);
  ASSERT_TRUE(CompileDirectory(sources.path(), rebuilt.path(), messages))
      << (messages.empty() ? "" : messages[0]);
  for (const std::string& name : RequiredGameData()) {
    std::string original = built.Read(name);
    EXPECT_FALSE(original.empty()) << name;
    EXPECT_EQ(rebuilt.Read(name), original) << name;
  }
}

TEST(Decompile, RecordsKeepTheirTextAndNumbers) {
  Target records[2] = {};
  records[1].name.Set("QUOTE\"D.EXE");
  records[1].defeat_line.Set("back\\slash \xAE\x1b");
  records[1].victory_line.Set("v");
  records[1].bytes = 77;
  records[1].reward_bytes = 5;
  std::string source, error;
  ASSERT_TRUE(DecompileFile({DataKind::kLevel, 4},
                            EncodeTarget(records[0]) + EncodeTarget(records[1]), source, error));
  EXPECT_NE(source.find("name = \"QUOTE\\\"D.EXE\""), std::string::npos) << source;
  // The bracket is written as the Unicode character, ESC as its PC glyph.
  EXPECT_NE(source.find("defeat_line = \"back\\\\slash \xC2\xAB\xE2\x86\x90\""), std::string::npos) << source;
  EXPECT_NE(source.find("bytes = 77\nreward_bytes = 5\n"), std::string::npos) << source;
}

TEST(Decompile, RiddlesStopAtTheFirstShortLineAsTheGameDoes) {
  Riddle records[2] = {};
  records[1].question[0].Set("first");
  records[1].question[1].Set("x");  // ends the text in the game
  records[1].question[2].Set("never shown");
  records[1].prompt_line.Set("p");
  records[1].answer.length = 255;  // damaged: past the field, read as all 50
  for (char& c : records[1].answer.text) c = 'A';
  std::string source, error;
  ASSERT_TRUE(DecompileFile({DataKind::kRiddles, 0},
                            EncodeRiddle(records[0]) + EncodeRiddle(records[1]), source, error));
  EXPECT_NE(source.find("question = [\n  \"first\",\n]"), std::string::npos) << source;
  EXPECT_EQ(source.find("never shown"), std::string::npos);
  EXPECT_NE(source.find("answer = \"" + std::string(50, 'A') + "\""), std::string::npos);
}

TEST(Decompile, DamagedFilesGiveAClearError) {
  std::string source, error;
  EXPECT_FALSE(DecompileFile({DataKind::kLevel, 1}, std::string(kTargetRecordSize + 3, '\0'), source, error));
  EXPECT_NE(error.find("damaged"), std::string::npos) << error;
  EXPECT_FALSE(DecompileFile({DataKind::kRiddles, 0}, std::string(100, 'x'), source, error));
  EXPECT_FALSE(DecompileFile({DataKind::kLaugh, 0}, "no number\r\njoke\r\n", source, error));
  EXPECT_NE(error.find("number of jokes"), std::string::npos);
  EXPECT_FALSE(DecompileFile({DataKind::kNone, 0}, "", source, error));
}

TEST(Decompile, LaughTakesTheCountedJokesThatExist) {
  std::string source, error;
  ASSERT_TRUE(DecompileFile({DataKind::kLaugh, 0}, "5 jokes\r\none\r\ntwo\r\n", source, error));
  EXPECT_NE(source.find("jokes = [\n  \"one\",\n  \"two\",\n]"), std::string::npos) << source;
  ASSERT_TRUE(DecompileFile({DataKind::kLaugh, 0}, "1\r\nonly\r\nextra\r\n", source, error));
  EXPECT_EQ(source.find("extra"), std::string::npos);
}

TEST(AnsiColours, PipeCodesAndAnsiConvertBothWays) {
  struct Case { const char* pipes; const char* ansi; };
  for (const Case& c : {Case{"|07grey", "\x1b[0;37mgrey"},
                        Case{"|12red", "\x1b[0;1;31mred"},
                        Case{"|17|14on blue", "\x1b[44m\x1b[0;1;33;44mon blue"},
                        Case{"a||05b", "a|05b"},
                        Case{"a|b |99 |", "a|b |99 |"},
                        Case{"100||| x", "100|| x"}}) {
    EXPECT_EQ(PipeCodesToAnsi(c.pipes), c.ansi) << c.pipes;
    EXPECT_EQ(PipeCodesToAnsi(AnsiToPipeCodes(c.ansi)), c.ansi) << c.pipes;
  }
  // Sequences of other ANSI screens become the nearest pipe codes; cursor
  // moves are kept as they are.
  EXPECT_EQ(AnsiToPipeCodes("\x1b[1;32mhi\x1b[0m\x1b[2J"), "|10hi|07\x1b[2J");
}

TEST(DecompileDirectory, KeepsExistingSourcesUnlessTold) {
  TempDir game, sources;
  game.Write("laugh.dat", "1\r\nnew joke\r\n");
  sources.Write("laugh.toml", "jokes = [\"my own\"]\n");
  std::vector<std::string> messages;
  EXPECT_FALSE(DecompileDirectory(game.path(), sources.path(), false, messages));
  EXPECT_EQ(sources.Read("laugh.toml"), "jokes = [\"my own\"]\n");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("kept"), std::string::npos);
  messages.clear();
  EXPECT_TRUE(DecompileDirectory(game.path(), sources.path(), true, messages));
  EXPECT_NE(sources.Read("laugh.toml").find("new joke"), std::string::npos);
}

TEST(CompileDirectory, WritesNothingWhenASourceIsBadOrMissing) {
  TempDir sources, out;
  std::vector<std::string> messages;
  std::filesystem::copy(tools_test::DataDir(), sources.path(),
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove(sources.File("level7.toml"));
  sources.Write("level2.toml", "[[target]]\nname = 5\n");
  EXPECT_FALSE(CompileDirectory(sources.path(), out.path(), messages));
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[0].find("level7.toml: missing"), std::string::npos) << messages[0];
  EXPECT_NE(messages[1].find("level2.toml:2: name: must be a string"), std::string::npos) << messages[1];
  EXPECT_TRUE(std::filesystem::is_empty(out.path()));
}

}  // namespace
