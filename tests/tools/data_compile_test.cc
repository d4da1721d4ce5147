#include <string>

#include <gtest/gtest.h>

#include "combat/riddle.h"
#include "combat/target.h"
#include "door/game_text.h"
#include "tools/data_files.h"

namespace {

const DataFile kLevel3{DataKind::kLevel, 3};
const DataFile kRiddles{DataKind::kRiddles, 0};
const DataFile kLaugh{DataKind::kLaugh, 0};
const DataFile kInstructions{DataKind::kInstructions, 0};
const DataFile kSections{DataKind::kTextSections, 1};

std::string Compile(DataFile kind, const std::string& source) {
  std::string out;
  DataError error;
  EXPECT_TRUE(CompileSource(kind, source, "test.src", out, error)) << FormatDataError(error);
  return out;
}

// A source and a part of its refusal, "" when it compiles.
struct CompileCase {
  DataFile kind;
  std::string source;
  const char* error;
};

template <size_t N>
void ExpectRefusals(const CompileCase (&cases)[N]) {
  for (const CompileCase& c : cases) {
    SCOPED_TRACE(c.source);
    std::string out;
    DataError error;
    bool compiled = CompileSource(c.kind, c.source, "data/x", out, error);
    EXPECT_EQ(compiled, std::string(c.error).empty()) << FormatDataError(error);
    if (!compiled) {
      EXPECT_NE(FormatDataError(error).find(c.error), std::string::npos) << FormatDataError(error);
    }
  }
}

Target TargetAt(const std::string& bytes, size_t index) {
  return DecodeTarget(bytes.substr(index * kTargetRecordSize, kTargetRecordSize));
}

Riddle RiddleAt(const std::string& bytes, size_t index) {
  return DecodeRiddle(bytes.substr(index * kRiddleRecordSize, kRiddleRecordSize));
}

TEST(CompileLevel, WritesRecordZeroEmptyThenTheTargetsInOrder) {
  std::string bytes = Compile(kLevel3, R"(
[[target]]
name = "FIRST.EXE"
bytes = 300
reward_bytes = 12
defeat_line = "Beaten « by » you."
victory_line = "Ha!"

[[target]]
name = "SECOND.COM"
bytes = 2147483647
reward_bytes = 0
defeat_line = "d"
victory_line = "v"
)");
  ASSERT_EQ(bytes.size(), 3 * kTargetRecordSize);
  EXPECT_EQ(bytes.substr(0, kTargetRecordSize), std::string(kTargetRecordSize, '\0'));
  Target first = TargetAt(bytes, 1);
  EXPECT_EQ(first.name.Get(), "FIRST.EXE");
  EXPECT_EQ(first.bytes, 300);
  EXPECT_EQ(first.reward_bytes, 12);
  // The news brackets become code page 437 bytes 174 and 175.
  EXPECT_EQ(first.defeat_line.Get(), "Beaten \xAE by \xAF you.");
  EXPECT_EQ(first.victory_line.Get(), "Ha!");
  Target second = TargetAt(bytes, 2);
  EXPECT_EQ(second.name.Get(), "SECOND.COM");
  EXPECT_EQ(second.bytes, 2147483647);
  // Bytes past a string's length are zero, so a build is reproducible.
  EXPECT_EQ(second.name.text[20], '\0');
}

TEST(CompileRiddles, FillsTheQuestionLinesPromptAndAnswer) {
  std::string bytes = Compile(kRiddles, R"(
[[riddle]]
question = ["Line one", "Line two"]
prompt_line = "Your answer"
answer = "Echo"
)");
  ASSERT_EQ(bytes.size(), 2 * kRiddleRecordSize);
  Riddle r = RiddleAt(bytes, 1);
  EXPECT_EQ(r.question[0].Get(), "Line one");
  EXPECT_EQ(r.question[1].Get(), "Line two");
  EXPECT_EQ(r.question[2].length, 0);
  EXPECT_EQ(r.prompt_line.Get(), "Your answer");
  EXPECT_EQ(r.answer.Get(), "Echo");
}

TEST(CompileLaugh, WritesTheCountThenOneJokeALineWithCrLf) {
  EXPECT_EQ(Compile(kLaugh, "jokes = [\"|14One\", \"Two \\\"quoted\\\"\"]\n"),
            "2\r\n|14One\r\nTwo \"quoted\"\r\n");
}

TEST(CompileTexts, SectionsKeepPipeCodesAndInstructionsGetAnsiColour) {
  EXPECT_EQ(Compile(kSections, "@TELLDEAD\n|12You are dead \xE2\x96\x91\n"),
            "@TELLDEAD\r\n|12You are dead \xB0\r\n");
  // A byte order mark from a Windows editor is dropped, CR LF read as LF.
  EXPECT_EQ(Compile(kSections, "\xEF\xBB\xBF@TELLDEAD\r\nx\r\n"), "@TELLDEAD\r\nx\r\n");
  // instruct.doc is sent to the caller as stored, so its colours are ANSI.
  EXPECT_EQ(Compile(kInstructions, "|15Hi |04there\nplain || bar\n"),
            "\x1b[0;1;37mHi \x1b[0;31mthere\r\nplain | bar\r\n");
}

// How a text source becomes bytes, the half of the escaping the decompiler
// relies on: a source line end is CR LF, a last line without one stays so,
// and the PC glyphs of CR and LF are those bytes on their own.
TEST(CompileTexts, LineEndsAndTheGlyphsOfCrAndLf) {
  struct Case { DataFile kind; const char* source; const char* bytes; } cases[] = {
      {kSections, "@S\nlast", "@S\r\nlast"},
      {kSections, "@S\r\nwindows\r\n", "@S\r\nwindows\r\n"},
      {kSections, "@S\nends in CR\xE2\x99\xAA\n", "@S\r\nends in CR\r\r\n"},
      {kSections, "@S\nlone \xE2\x97\x99 LF\n", "@S\r\nlone \n LF\r\n"},
      {kSections, "@S\na\rb\n", "@S\r\na\rb\r\n"},  // a CR typed in the middle stays
      {kSections, "@S\nlast\r", "@S\r\nlast\r"},     // no line end: the CR is text
      {kSections, "\n\n", "\r\n\r\n"},
      {kSections, "", ""},
      {kInstructions, "|14a\xE2\x99\xAA\xE2\x97\x99", "\x1b[0;1;33ma\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Compile(c.kind, c.source), c.bytes) << c.source;
}

// The length and width checks follow the lines as the game shows them and
// name the source line they are on.
TEST(CompileErrors, TextChecksFollowTheShownLines) {
  auto x = [](int n) { return std::string(static_cast<size_t>(n), 'x'); };
  const std::string lf = "\xE2\x97\x99";
  const CompileCase cases[] = {
      // A lone LF ends a text-section line: two lines of 200 before a header fit.
      {kSections, x(200) + lf + x(200) + "\n@S\nok\n", ""},
      {kSections, x(200) + lf + x(256) + "\n@S\nok\n", "data/x:1: line is 256 characters, the game reads at most 255"},
      {kSections, "@S\nok\n" + x(50) + lf + x(80) + "\n", "data/x:3: would wrap: 80 columns"},
      {kSections, "@S\nok\n" + x(50) + lf + x(79) + "\n", ""},
      // instruct.doc goes out raw: after a lone LF the terminal stays in its column.
      {kInstructions, "ok\n" + x(40) + lf + x(40) + "\n", "data/x:2: would wrap: 81 columns"},
  };
  ExpectRefusals(cases);
}

struct BadSource {
  DataFile kind;
  const char* source;
  int line;
  const char* field;
  const char* message_part;
};

class CompileErrors : public testing::TestWithParam<BadSource> {};

TEST_P(CompileErrors, NameTheFileLineAndField) {
  const BadSource& c = GetParam();
  std::string out;
  DataError error;
  ASSERT_FALSE(CompileSource(c.kind, c.source, "data/x.toml", out, error));
  EXPECT_EQ(error.file, "data/x.toml");
  EXPECT_EQ(error.line, c.line) << FormatDataError(error);
  EXPECT_EQ(error.field, c.field) << FormatDataError(error);
  EXPECT_NE(error.message.find(c.message_part), std::string::npos) << FormatDataError(error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CompileErrors,
    testing::Values(
        BadSource{kLevel3, "[[target]]\nname = \"A\"\nbytes = 5\n", 1, "reward_bytes", "missing"},
        BadSource{kLevel3, "[[target]]\nname = \"A\"\nbytes = \"five\"\nreward_bytes = 1\n", 3, "bytes", "whole number"},
        BadSource{kLevel3, "[[target]]\nname = \"A\"\nbytes = 0\nreward_bytes = 1\n", 3, "bytes", "from 1"},
        BadSource{kLevel3, "[[target]]\nname = \"A\"\nbytes = 2147483648\nreward_bytes = 1\n", 3, "bytes", "2147483647"},
        BadSource{kLevel3, "[[target]]\nname = \"A\"\nbytes = 5\nreward_bytes = -1\n", 4, "reward_bytes", "from 0"},
        BadSource{kLevel3, "[[target]]\nname = \"\"\nbytes = 5\nreward_bytes = 1\ndefeat_line = \"d\"\nvictory_line = \"v\"\n", 2, "name", "empty"},
        BadSource{kLevel3, "[[target]]\nname = \"A\"\nbytes = 5\nreward_bytes = 1\ndefeat_line = \"\xE2\x82\xAC\"\nvictory_line = \"v\"\n", 5, "defeat_line", "code page 437"},
        BadSource{kLevel3, "[[target]]\nname = \"A\"\nbytes = 5\nreward_bytes = 1\ndefeat_line = \"two\\nlines\"\nvictory_line = \"v\"\n", 5, "defeat_line", "single line"},
        BadSource{kLevel3, "[[target]]\nname = \"A\"\nbyte = 5\n", 3, "byte", "unknown field"},
        BadSource{kLevel3, "[[target]]\nname = \"A\nbytes = 5\n", 2, "name", "TOML syntax"},
        BadSource{kLevel3, "[[target]]\nname = \"A\"\nbytes = 1O\nreward_bytes = 1\n", 3, "bytes", "TOML syntax"},
        BadSource{kLevel3, "[[target]\nname = \"A\"\n", 1, "", "TOML syntax"},
        BadSource{kLevel3, "# no targets\n", 0, "target", "no [[target]]"},
        BadSource{kRiddles, "[[riddle]]\nquestion = [\"one\", \"\"]\nprompt_line = \"p\"\nanswer = \"A\"\n", 2, "question line 2", "end the riddle early"},
        BadSource{kRiddles, "[[riddle]]\nquestion = []\nprompt_line = \"p\"\nanswer = \"A\"\n", 2, "question", "1 to 10"},
        BadSource{kRiddles, "[[riddle]]\nquestion = [\"q\"]\nprompt_line = \"p\"\nanswer = \"BIG \"\n", 4, "answer", "space"},
        BadSource{kRiddles, "[[riddle]]\nquestion = [\"q\"]\nprompt_line = \"p\"\nanswer = \"\xC2\xAB\"\n", 4, "answer", "printable ASCII"},
        BadSource{kRiddles, "[[riddle]]\nquestion = [\"q\"]\nprompt_line = \"p\"\nanswer = \"123456789012345678901234567890123456789012345678901\"\n", 4, "answer", "at most 50"},
        BadSource{kLaugh, "jokes = [\"one\",\n  \"\"]\n", 2, "joke 2", "empty"},
        BadSource{kLaugh, "joke = [\"one\"]\n", 1, "joke", "unknown field"},
        BadSource{kSections, "@TELLDEAD\nok\n\xC3\xA9\xE2\x82\xAC\n", 3, "", "code page 437"}));

// A source that is not UTF-8 (saved as Latin-1 or CP437, or damaged) is
// refused before the TOML parser reads it: toml11 reads past its buffer on a
// bad byte in a literal string. The refusal names the line and column.
TEST(CompileErrors, BadUtf8NamesItsLineAndColumnInEveryKind) {
  const char kRest[] = "\nbytes = 5\nreward_bytes = 1\ndefeat_line = 'd'\nvictory_line = 'v'\n";
  struct Case {
    DataFile kind;
    std::string source;
    const char* where;  // "line:column: byte"
  } cases[] = {
      {kLevel3, "[[target]]\nname = 'CAF\xC9.EXE'" + std::string(kRest), "2:12: not valid UTF-8 (byte C9h"},
      {kLevel3, "[[target]]\nname = 'A\xE2\x96'" + std::string(kRest), "2:10: not valid UTF-8 (byte E2h"},
      {kLevel3, "[[target]]\nname = \"\xED\xA0\x80\"" + std::string(kRest), "2:9: not valid UTF-8 (byte EDh"},
      {kLevel3, "# \xC0\xAF comment\n", "1:3: not valid UTF-8 (byte C0h"},
      {kRiddles, "[[riddle]]\nquestion = ['\xE2\x95\x90\xF4\x90\x80\x80']\n", "2:15: not valid UTF-8 (byte F4h"},
      {kLaugh, "jokes = [\n  '\xE2\x95\x94\xE2\x95\x90\x80',\n]\n", "2:6: not valid UTF-8 (byte 80h"},
      {kLaugh, "jokes = ['ok']\n\xFF", "2:1: not valid UTF-8 (byte FFh"},
      {kInstructions, "|15line one\n\xC3\xA9t\xE9\n", "2:3: not valid UTF-8 (byte E9h"},
      {kSections, "@TELLDEAD\r\nok\r\n\xF0\x8F\xBF\xBF\r\n", "3:1: not valid UTF-8 (byte F0h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    std::string out = "left over";
    DataError error;
    ASSERT_FALSE(CompileSource(c.kind, c.source, "data/x", out, error));
    EXPECT_EQ(FormatDataError(error).rfind(std::string("data/x:") + c.where, 0), 0u) << FormatDataError(error);
    EXPECT_TRUE(out.empty());
  }
}

// toml11 reads nested arrays by recursion: a source of tens of thousands
// of "[" overflowed the stack and killed zeldata. It is refused by line and
// column before toml11 reads it, in every TOML kind; a text source may hold
// any brackets, since they are the sysop's art there.
TEST(CompileErrors, DeeplyNestedArraysAreRefusedBeforeTheParser) {
  const std::string deep = "jokes = " + std::string(60000, '[') + "\n";
  for (DataFile kind : {kLevel3, kRiddles, kLaugh}) {
    std::string out;
    DataError error;
    ASSERT_FALSE(CompileSource(kind, deep, "data/x", out, error));
    EXPECT_EQ(FormatDataError(error), "data/x:1:41: arrays or inline tables nested deeper than 32");
  }
  std::string out;
  DataError error;
  EXPECT_TRUE(CompileSource(kSections, "@ART\n" + std::string(70, '[') + "\n", "zel-scr.1.txt", out,
                            error))
      << FormatDataError(error);
}

// toml11 takes time growing with the square of a dotted key's parts: a key
// of thousands of parts is refused where it begins, before the parser.
TEST(CompileErrors, ADottedKeyOfManyPartsIsRefusedBeforeTheParser) {
  std::string key;
  for (int i = 0; i < 50000; ++i) key += "a.";
  for (DataFile kind : {kLevel3, kRiddles, kLaugh}) {
    std::string out;
    DataError error;
    ASSERT_FALSE(CompileSource(kind, "# many parts\n  " + key + "b = 1\n", "data/x", out, error));
    EXPECT_EQ(FormatDataError(error), "data/x:2:3: a dotted key of more than 8 parts");
  }
}

TEST(CompileErrors, ATextLineLongerThanTheGameReadsIsRefused) {
  std::string out;
  DataError error;
  ASSERT_FALSE(CompileSource(kSections, "@S\n" + std::string(256, 'x') + "\n", "zel-scr.1.txt", out, error));
  EXPECT_EQ(FormatDataError(error), "zel-scr.1.txt:2: line is 256 characters, the game reads at most 255");
}

TEST(CompileErrors, ALineThatWouldWrapWhereTheGameShowsItIsRefused) {
  // Widths at the edge of the screen: the local screen moves to the next row
  // after column 80, so 79 is the most a shown line may take.
  auto x = [](int n) { return std::string(static_cast<size_t>(n), 'x'); };
  auto joke = [](const std::string& text) { return "jokes = [\"ok\",\n  \"" + text + "\"]\n"; };
  auto target = [](const std::string& name, const std::string& line) {
    return "[[target]]\nname = \"" + name + "\"\nbytes = 5\nreward_bytes = 1\ndefeat_line = \"d\"\nvictory_line = \"" +
           line + "\"\n";
  };
  auto riddle = [](const std::string& line) {
    return "[[riddle]]\nquestion = [\"q\", \"" + line + "\"]\nprompt_line = \"p\"\nanswer = \"A\"\n";
  };
  const CompileCase cases[] = {
      {kLaugh, joke(x(79)), ""},
      {kLaugh, joke(x(80)), "data/x:2: joke 2: would wrap: 80 columns"},
      {kLaugh, joke("|14" + x(79) + "|07"), ""},  // codes take no column
      {kLaugh, joke(x(60) + "|CR" + x(79)), ""},
      {kLaugh, joke(x(60) + "|CR" + x(81)), "data/x:2: joke 2: would wrap: 81 columns"},
      {kLaugh, joke(x(78) + "|x"), "would wrap: 80 columns"},  // no code: the bar shows
      {kLevel3, target("A", x(77)), ""},  // shown between double quotes
      {kLevel3, target("A", x(78)), "data/x:6: victory_line: would wrap: 80 columns"},
      {kLevel3, target(x(33), "v"), ""},
      {kLevel3, target(x(34), "v"), "data/x:2: name: would wrap: 34 columns where the game shows it, at most 33 fit"},
      {kRiddles, riddle(x(79)), ""},
      {kRiddles, riddle(x(80)), "data/x:2: question line 2: would wrap: 80 columns, at most 79 fit"},
      {kInstructions, "|15" + x(79) + "\n", ""},
      {kInstructions, "ok\n|15" + x(80) + "\n", "data/x:2: would wrap: 80 columns"},
      {kSections, x(120) + "\n@S\n" + x(79) + "\n", ""},  // lines before the first section are never shown
      {kSections, "@S\n" + x(79) + "\n@T\n" + x(80) + "\n", "data/x:4: would wrap: 80 columns"},
  };
  ExpectRefusals(cases);
}

TEST(CompileErrors, MoreRiddlesThanTheRecordCountHoldsAreRefused) {
  std::string source;
  for (int i = 0; i < 255; ++i) source += "[[riddle]]\nquestion = [\"q\"]\nprompt_line = \"p\"\nanswer = \"a\"\n";
  std::string out;
  DataError error;
  ASSERT_FALSE(CompileSource(kRiddles, source, "r.toml", out, error));
  EXPECT_NE(error.message.find("at most 254"), std::string::npos);
  source.erase(source.rfind("[[riddle]]"));
  EXPECT_TRUE(CompileSource(kRiddles, source, "r.toml", out, error));
  EXPECT_EQ(out.size(), 255 * kRiddleRecordSize);
}

// The game draws from at most 65,535 targets of a level file; the count
// is refused before any target is checked, at the first one too many.
TEST(CompileErrors, MoreTargetsThanTheGameDrawsFromAreRefused) {
  std::string source;
  for (int i = 0; i < 65536; ++i) source += "[[target]]\n";
  std::string out;
  DataError error;
  ASSERT_FALSE(CompileSource(kLevel3, source, "level3.toml", out, error));
  EXPECT_EQ(FormatDataError(error),
            "level3.toml:65536: target: at most 65535 targets are drawn from a level file");
  source.erase(source.rfind("[[target]]"));
  ASSERT_FALSE(CompileSource(kLevel3, source, "level3.toml", out, error));
  EXPECT_EQ(FormatDataError(error), "level3.toml:1: name: missing");
}

// A text the game would read only the first megabyte of is refused: what
// lies past it would never be shown. The sources compile to exactly the
// megabyte, then to one byte more (in their last line, which fits the
// screen either way).
TEST(CompileErrors, ATextLongerThanTheGameReadsIsRefused) {
  // Lines of 60 characters, each 62 bytes with its CR LF, and a last line
  // without a line end.
  std::string text;
  for (size_t i = 0; i < kGameTextLimit / 62; ++i) text += std::string(60, 'x') + "\n";
  text += std::string(kGameTextLimit % 62, 'x');
  // laugh.dat: the count and CR LF, then each joke and CR LF; jokes of 60
  // characters and a shorter last one.
  size_t jokes = kGameTextLimit / 62;
  auto last_joke = [&] {
    return kGameTextLimit - (std::to_string(jokes + 1).size() + 2 + 62 * jokes + 2);
  };
  while (last_joke() > 70) --jokes;
  std::string laugh = "jokes = [\n";
  for (size_t i = 0; i < jokes; ++i) laugh += "\"" + std::string(60, 'j') + "\",\n";
  laugh += "\"" + std::string(last_joke(), 'j') + "\",\n]\n";

  struct Case {
    DataFile kind;
    std::string exact;
    size_t last_character;  // where one more goes
    const char* installed;
  };
  for (const Case& c : {Case{kInstructions, text, text.size(), "instruct.doc"},
                        Case{kSections, text, text.size(), "zel-scr.1"},
                        Case{kLaugh, laugh, laugh.size() - 5, "laugh.dat"}}) {
    SCOPED_TRACE(c.installed);
    std::string out;
    DataError error;
    ASSERT_TRUE(CompileSource(c.kind, c.exact, "src", out, error)) << FormatDataError(error);
    EXPECT_EQ(out.size(), kGameTextLimit);
    std::string over = c.exact;
    over.insert(c.last_character, 1, over[c.last_character - 1]);
    ASSERT_FALSE(CompileSource(c.kind, over, "src", out, error));
    EXPECT_EQ(FormatDataError(error), std::string("src: would make ") + c.installed + " " +
                                          std::to_string(kGameTextLimit + 1) +
                                          " bytes; the game reads at most " +
                                          std::to_string(kGameTextLimit));
  }
}

TEST(DataFileNames, SourcesAndInstalledFilesPair) {
  struct Case { const char* source; const char* installed; DataKind kind; int number; };
  for (const Case& c : {Case{"level1.toml", "level1.dat", DataKind::kLevel, 1},
                        Case{"level12.toml", "level12.dat", DataKind::kLevel, 12},
                        Case{"riddles.toml", "riddles.dat", DataKind::kRiddles, 0},
                        Case{"laugh.toml", "laugh.dat", DataKind::kLaugh, 0},
                        Case{"instruct.txt", "instruct.doc", DataKind::kInstructions, 0},
                        Case{"zel-scr.1.txt", "zel-scr.1", DataKind::kTextSections, 1}}) {
    DataFile from_source = ClassifySource(std::string("some/dir/") + c.source);
    DataFile from_installed = ClassifyInstalled(c.installed);
    EXPECT_EQ(from_source.kind, c.kind) << c.source;
    EXPECT_EQ(from_source.number, c.number) << c.source;
    EXPECT_EQ(from_installed.kind, c.kind) << c.installed;
    EXPECT_EQ(InstalledName(from_source), c.installed);
    EXPECT_EQ(SourceName(from_installed), c.source);
  }
  for (const char* other : {"level0.dat", "level13.dat", "level01.dat", "scores.dat", "mail.dat",
                            "zel-scr.", "zel-scr.x", "levelx.dat"}) {
    EXPECT_EQ(ClassifyInstalled(other).kind, DataKind::kNone) << other;
  }
}

}  // namespace
