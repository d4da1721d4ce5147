#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "combat/riddle.h"
#include "combat/target.h"
#include "platform/files.h"
#include "tests/tools/tools_fixture.h"
#include "tools/data_dir.h"
#include "tools/data_files.h"

namespace {

// Every shipped file decompiles to a source that compiles to the same bytes,
// so a sysop can edit an installation without losing anything.
TEST(Decompile, ShippedDataSurvivesARoundTrip) {
  TempGameDir built, sources, rebuilt;
  std::vector<std::string> messages;
  ASSERT_TRUE(CompileDirectory(tools_test::DataDir(), built.path(), messages))
      << (messages.empty() ? "" : messages[0]);
  ASSERT_TRUE(DecompileDirectory(built.path(), sources.path(), false, messages))
      << (messages.empty() ? "" : messages[0]);
  ASSERT_TRUE(CompileDirectory(sources.path(), rebuilt.path(), messages))
      << (messages.empty() ? "" : messages[0]);
  for (const std::string& name : RequiredGameData()) {
    std::string original = built.Read(name);
    // Two empty files would compare equal, so this check keeps an empty pair from passing as a
    // round trip.
    EXPECT_FALSE(original.empty()) << name;
    EXPECT_EQ(rebuilt.Read(name), original) << name;
  }
}

TEST(Decompile, RecordsKeepTheirTextAndNumbers) {
  // Record zero stays empty, as the compiler writes it, and the first real target is record 1. The
  // zeroed start also leaves the bytes past each string's length at zero.
  Target records[2] = {};
  records[1].name.Set("QUOTE\"D.EXE");
  records[1].defeat_line.Set("back\\slash \xAE\x1b");
  records[1].victory_line.Set("v");
  records[1].bytes = 77;
  records[1].reward_bytes = 5;
  std::string source, error;
  ASSERT_TRUE(DecompileFile({DataKind::kLevel, 4},
                            EncodeTarget(records[0]) + EncodeTarget(records[1]), source, error));
  // The expected text is escaped twice, once for TOML and once for C++. The single backslash in
  // defeat_line becomes two in the source, which takes four in the literal below.
  EXPECT_NE(source.find("name = \"QUOTE\\\"D.EXE\""), std::string::npos) << source;
  // The bracket is written as the Unicode character, ESC as its PC glyph.
  EXPECT_NE(source.find("defeat_line = \"back\\\\slash \xC2\xAB\xE2\x86\x90\""), std::string::npos) << source;
  EXPECT_NE(source.find("bytes = 77\nreward_bytes = 5\n"), std::string::npos) << source;
}

// A line of one character ends the question here only because it is not the first: the round-trip
// table below has a riddle whose whole question is "?" and another whose first line is empty, and
// both must keep their lines.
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
  // The closing bracket right after "first" is part of the match, so it also proves that the
  // ending line "x" itself is left out of the source.
  EXPECT_NE(source.find("question = [\n  \"first\",\n]"), std::string::npos) << source;
  EXPECT_EQ(source.find("never shown"), std::string::npos);
  EXPECT_NE(source.find("answer = \"" + std::string(50, 'A') + "\""), std::string::npos);
}

TEST(Decompile, DamagedFilesGiveAClearError) {
  std::string source, error;
  // Three bytes more than one record is not a whole number of records, so the file is refused
  // rather than cut down to the part that fits.
  EXPECT_FALSE(DecompileFile({DataKind::kLevel, 1}, std::string(kTargetRecordSize + 3, '\0'), source, error));
  EXPECT_NE(error.find("damaged"), std::string::npos) << error;
  EXPECT_FALSE(DecompileFile({DataKind::kRiddles, 0}, std::string(100, 'x'), source, error));
  EXPECT_FALSE(DecompileFile({DataKind::kLaugh, 0}, "no number\r\njoke\r\n", source, error));
  EXPECT_NE(error.find("number of jokes"), std::string::npos);
  // A kind of kNone has no source form, so it fails even with no bytes to read.
  EXPECT_FALSE(DecompileFile({DataKind::kNone, 0}, "", source, error));
}

// The number of jokes taken is the smaller of the stated count and the lines present: a count of 5
// with two lines gives two, a count of 1 with two lines gives one. Text after the number on the
// count line is ignored. Such files do not come back byte for byte, since the compiler writes the
// real count alone on its line.
TEST(Decompile, LaughTakesTheCountedJokesThatExist) {
  std::string source, error;
  ASSERT_TRUE(DecompileFile({DataKind::kLaugh, 0}, "5 jokes\r\none\r\ntwo\r\n", source, error));
  EXPECT_NE(source.find("jokes = [\n  \"one\",\n  \"two\",\n]"), std::string::npos) << source;
  ASSERT_TRUE(DecompileFile({DataKind::kLaugh, 0}, "1\r\nonly\r\nextra\r\n", source, error));
  EXPECT_EQ(source.find("extra"), std::string::npos);
}

// Foreground codes 08 to 15 are the bright ones and add "1;": |12 is 8 + 4, bright red, so it
// gives 0;1;31. Each foreground sequence starts with a reset, which would also clear the
// background, so after |17 the code |14 has to repeat the 44. Bars are read from the left in
// pairs: in "a|||05b" the first two make one plain bar and the third starts |05.
TEST(AnsiColours, PipeCodesAndAnsiConvertBothWays) {
  struct Case { const char* pipes; const char* ansi; };
  for (const Case& c : {Case{"|07grey", "\x1b[0;37mgrey"},
                        Case{"|12red", "\x1b[0;1;31mred"},
                        Case{"|17|14on blue", "\x1b[44m\x1b[0;1;33;44mon blue"},
                        Case{"a||05b", "a|05b"},
                        Case{"||||b", "||b"},
                        Case{"a|||05b", "a|\x1b[0;35mb"}}) {
    EXPECT_EQ(PipeCodesToAnsi(c.pipes), c.ansi) << c.pipes;
    EXPECT_EQ(AnsiToPipeCodes(c.ansi), c.pipes) << c.pipes;
  }
  // Bars that start no code compile to themselves; back, every bar is "||".
  EXPECT_EQ(PipeCodesToAnsi("a|b |99 |CR |"), "a|b |99 |CR |");
  EXPECT_EQ(AnsiToPipeCodes("a|b |99 |CR |"), "a||b ||99 ||CR ||");
  // Sequences the codes do not become stay as they are: another screen's
  // colours, cursor moves, a colour cut short, a foreground without the
  // background the codes before it set.
  for (const char* ansi : {"\x1b[1;32mhi\x1b[0m\x1b[2J\x1b[5;10H", "\x1b[0;3", "x\x1b",
                           "\x1b[44m\x1b[0;37m", "\x1b[0;1;37;40m", "\x1b[0;37m\x1b[0;37;44m"}) {
    std::string pipes = AnsiToPipeCodes(ansi);
    EXPECT_EQ(PipeCodesToAnsi(pipes), ansi) << pipes;
  }
  // As |07 this foreground would compile to 0;37;44, because |17 is in force, and a 44 would
  // appear that the file never had. It therefore stays a raw sequence.
  EXPECT_EQ(AnsiToPipeCodes("\x1b[44m\x1b[0;37mx"), "|17\x1b[0;37mx");
}

// Every byte survives decompile then compile, in every kind of file. Each
// case is an installed file; its source must compile back to it exactly.
struct RoundTrip {
  const char* what;
  DataFile kind;
  // A std::string because some cases contain NUL bytes. A literal with a NUL inside needs its
  // length given, as in the joke of 6 bytes below; without it the string would end at the NUL.
  std::string bytes;
};

// Both ends are included. The counter is an int so that a range up to 255 can end; an unsigned
// char would wrap to 0 and loop forever.
std::string Bytes(int from, int to) {
  std::string out;
  for (int b = from; b <= to; ++b) out += static_cast<char>(b);
  return out;
}

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The empty record comes first because the compiler writes one there; without it the first target
// would take the place of record zero and the bytes could not match.
std::string LevelFile(const std::vector<Target>& targets) {
  std::string out = EncodeTarget(Target{});
  for (const Target& t : targets) out += EncodeTarget(t);
  return out;
}

// The two numbers sit at the limits the compiler accepts, 2147483647 for bytes and 0 for
// reward_bytes, so the level cases test those limits as well.
Target MakeTarget(const std::string& name, const std::string& defeat, const std::string& victory) {
  Target t{};
  t.name.Set(name);
  t.defeat_line.Set(defeat);
  t.victory_line.Set(victory);
  t.bytes = 2147483647;
  t.reward_bytes = 0;
  return t;
}

// Each inner list is one riddle and may have at most ten lines, the number a question holds. Lines
// not given keep length zero, and the prompt and answer are the same in each riddle.
std::string RiddleFile(const std::vector<std::vector<std::string>>& questions,
                       const std::string& prompt, const std::string& answer) {
  std::string out = EncodeRiddle(Riddle{});
  for (const auto& lines : questions) {
    Riddle r{};
    for (size_t i = 0; i < lines.size(); ++i) r.question[i].Set(lines[i]);
    r.prompt_line.Set(prompt);
    r.answer.Set(answer);
    out += EncodeRiddle(r);
  }
  return out;
}

// Every colour code after every background: each code's sequence depends
// on the background set before it.
std::string EveryColourCode() {
  std::string pipes;
  for (int bg = 16; bg <= 23; ++bg) {
    pipes += "|" + std::to_string(bg);
    // Codes have two digits, so those below 10 need the added zero: 7 becomes "|07". The "x" gives
    // each colour a character to apply to.
    for (int fg = 0; fg <= 15; ++fg) pipes += (fg < 10 ? "|0" : "|") + std::to_string(fg) + "x";
    pipes += "\r\n";
  }
  return PipeCodesToAnsi(pipes);
}

// The bytes 00h-FFh on lines of 64, so none would wrap: controls (a lone CR
// and LF among them), ESC, the bar, and the code page 437 art.
std::string EveryByte() {
  return Bytes(0, 63) + "\r\n" + Bytes(64, 127) + "\r\n" + Bytes(128, 191) + "\r\n" + Bytes(192, 255) + "\r\n";
}

const DataFile kInstructions{DataKind::kInstructions, 0};
const DataFile kSections{DataKind::kTextSections, 1};
const DataFile kLevel{DataKind::kLevel, 7};
const DataFile kRiddles{DataKind::kRiddles, 0};
const DataFile kLaugh{DataKind::kLaugh, 0};

const std::string kLongName = Repeat("|12X", 33) + Repeat("|07", 52);  // 255 bytes, 33 shown

// A new case must also pass the compiler's width and length checks, or its source is refused
// before the bytes are compared. Several cases sit right at a limit: the wide line of codes shows
// 39 x 2 + 1 = 79 columns, and the longest shown section line is 63 x 4 + 3 = 255 characters but
// only 66 columns. The table is filled at start-up in order of definition, so kLongName must stay
// above it.
const RoundTrip kRoundTrips[] = {
    {"bar right before a colour", kInstructions, "a|\x1b[0;35mb\r\n"},
    {"bars before code-like digits", kInstructions, "||05 |05 |23|24 |1\r\n"},
    {"a bar last in a line and the file", kInstructions, "end|\r\n|"},
    {"bars before words that are codes in text sections", kInstructions, "|CL |CR |cr `4 `x\r\n"},
    {"every colour code on every background", kInstructions, EveryColourCode()},
    {"another screen's ANSI", kInstructions, "\x1b[1;31mred\x1b[0m \x1b[2J\x1b[5;10H\x1b[0;3\r\n\x1b"},
    {"CR at a line end", kInstructions, "abc\r\r\nnext\r\n"},
    {"CR and LF on their own", kInstructions, "a\rb\nc\r\n\n\r\r\r\n\n\n"},
    {"a lone LF at the end", kInstructions, "line\r\nlast\n"},
    {"a CR at the end", kInstructions, "line\r\nlast\r"},
    {"no line end at the end", kInstructions, "line\r\nlast"},
    {"empty lines and trailing spaces", kInstructions, "\r\n\r\n  x  \r\n \r\n\r\n"},
    {"an empty file", kInstructions, ""},
    {"every byte", kInstructions, EveryByte()},
    {"a wide line of codes", kInstructions, PipeCodesToAnsi(Repeat("|14x|15y", 39) + "z\r\n")},
    {"sections: bars before codes", kSections, "@TELLDEAD\r\n||05 |||05 |05 ||\r\n"},
    {"sections: every pipe and backtick code",
     kSections, "@S\r\n|00|01|02|03|04|05|06|07|08|09|10|11|12|13|14|15|16|17|18|19|20|21|22|23|CL|CR|cr|99\r\n"
                "`1`2`3`4`5`6`7`8`9`0`!`@`#`$`%`x`\r\n"},
    {"sections: CR at a line end, lone CR and LF", kSections, "@S\r\nabc\r\r\na\rb\nc\r\n\n"},
    {"sections: no line end at the end", kSections, "@S\r\nlast"},
    {"sections: the longest lines", kSections,
     Repeat("x", 255) + "\r\n@S\r\n" + Repeat("|01x", 63) + "xyz\r\n"},
    {"sections: every byte", kSections, EveryByte()},
    {"level: quotes, backslashes, bars, every byte but CR and LF", kLevel,
     LevelFile({MakeTarget("\"Q\\B\"||05|||05", Bytes(0, 9) + Bytes(11, 12) + Bytes(14, 63), Bytes(64, 127)),
                MakeTarget("\x7f\x80\xff", Bytes(128, 191), Bytes(192, 255))})},
    {"level: the longest fields", kLevel,
     LevelFile({MakeTarget(kLongName, Repeat("|10y", 64) + "|07", Repeat("z", 77))})},
    {"riddles: ten lines of 79, the longest prompt and answer", kRiddles,
     RiddleFile({std::vector<std::string>(10, Repeat("q", 79)), {"\x01\x1b\xb0 |05\t"}}, Repeat("p", 50),
                Repeat("A", 50))},
    {"riddles: a one-character first line", kRiddles, RiddleFile({{"?"}, {"", "second"}}, "", "x")},
    {"laugh: bars, tabs, NUL and art", kLaugh,
     "3\r\n||05 |||05\r\n\ttab\r\n" + std::string("\0\x1b\xdb|CR", 6) + "\r\n"},
    {"laugh: the longest joke", kLaugh, "1\r\n" + Repeat("|10y", 62) + "|07abcd\r\n"},
};

TEST(Decompile, EveryByteSurvivesACompileBack) {
  for (const RoundTrip& c : kRoundTrips) {
    SCOPED_TRACE(c.what);
    std::string source, error;
    // A failed ASSERT ends the whole test, so the cases after it do not run; a mere difference in
    // bytes is reported and the loop goes on.
    ASSERT_TRUE(DecompileFile(c.kind, c.bytes, source, error)) << error;
    std::string compiled;
    DataError compile_error;
    ASSERT_TRUE(CompileSource(c.kind, source, "x", compiled, compile_error))
        << FormatDataError(compile_error) << "\n" << source;
    // This form of mismatch stops at the end of the shorter string, so output that is merely cut
    // short is reported too: 9 correct bytes of a 10-byte file give "byte 9 of 10".
    size_t differ = std::mismatch(compiled.begin(), compiled.end(), c.bytes.begin(), c.bytes.end()).first -
                    compiled.begin();
    EXPECT_TRUE(compiled == c.bytes) << "first difference at byte " << differ << " of " << c.bytes.size()
                                     << "\n" << source;
  }
}

// The text sources read as a sysop wrote them: the shipped instructions and
// text sections decompile to the very sources they were built from.
TEST(Decompile, ShippedTextSourcesComeBackAsWritten) {
  TempGameDir built;
  std::vector<std::string> messages;
  ASSERT_TRUE(CompileDirectory(tools_test::DataDir(), built.path(), messages))
      << (messages.empty() ? "" : messages[0]);
  // Only the text kinds are compared with their written sources. The record files have no place
  // for a TOML source's comments or layout, so those cannot come back.
  for (const auto& [installed, kind] : {std::pair{"instruct.doc", kInstructions}, std::pair{"zel-scr.1", kSections}}) {
    std::string source, error, written;
    ASSERT_TRUE(DecompileFile(kind, built.Read(installed), source, error)) << error;
    ASSERT_TRUE(ReadWholeFile(tools_test::DataDir() + "/" + SourceName(kind), written));
    EXPECT_TRUE(source == written) << installed;
  }
}

TEST(DecompileDirectory, KeepsExistingSourcesUnlessTold) {
  TempGameDir game, sources;
  game.Write("laugh.dat", "1\r\nnew joke\r\n");
  sources.Write("laugh.toml", "jokes = [\"my own\"]\n");
  std::vector<std::string> messages;
  // The game directory holds only laugh.dat, yet the kept source is the one message: installed
  // files that are absent are passed over in silence. Keeping a source still makes the call return
  // false.
  EXPECT_FALSE(DecompileDirectory(game.path(), sources.path(), false, messages));
  EXPECT_EQ(sources.Read("laugh.toml"), "jokes = [\"my own\"]\n");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("kept"), std::string::npos);
  messages.clear();
  EXPECT_TRUE(DecompileDirectory(game.path(), sources.path(), true, messages));
  EXPECT_NE(sources.Read("laugh.toml").find("new joke"), std::string::npos);
}

TEST(CompileDirectory, WritesNothingWhenASourceIsBadOrMissing) {
  TempGameDir sources, out;
  std::vector<std::string> messages;
  // The target directory already exists, and copy would throw on a file already there without
  // overwrite_existing.
  std::filesystem::copy(tools_test::DataDir(), sources.path(),
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove(sources.File("level7.toml"));
  sources.Write("level2.toml", "[[target]]\nname = 5\n");
  EXPECT_FALSE(CompileDirectory(sources.path(), out.path(), messages));
  // Both faults are reported in one run, the missing source ahead of the bad one although its
  // level number is higher. The bad source also lacks its other fields, but gives only the message
  // for its first fault.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[0].find("level7.toml: missing"), std::string::npos) << messages[0];
  EXPECT_NE(messages[1].find("level2.toml:2: name: must be a string"), std::string::npos) << messages[1];
  // The other sources are good, so an empty directory shows that nothing is written until the
  // whole set has compiled.
  EXPECT_TRUE(std::filesystem::is_empty(out.path()));
}

}  // namespace
