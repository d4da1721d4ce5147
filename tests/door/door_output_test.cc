// Output to both sides: the exact bytes the caller receives, and what the
// local screen shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "door/door.h"
#include "door/local_console.h"
#include "door/test_port.h"
#include "tests/temp_game_dir.h"

namespace {

class DoorOutputTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallPortForTest(&port_); }
  void TearDown() override { UninstallPortForTest(); }
  MemoryPort port_;
};

const char kWhiteOnBlack[] = "\x1b[0;37m\x1b[40m";

TEST_F(DoorOutputTest, PipeAndBacktickCodes) {
  struct Case {
    const char* text;
    int ansi;
    std::string sent;
    int lines;  // added to the lines on the page
  } cases[] = {
      {"|05Hello", 1, "\x1b[0;35m\x1b[40mHello", 0},
      {"|05Hello", 0, "Hello", 0},
      {"|CRabc", 1, "\r\nabc", 1},
      {"|cr", 1, "|cr", 0},
      {"||05", 1, "|\x1b[0;35m\x1b[40m", 0},
      {"abc|", 1, "abc|", 0},
      {"abc|1", 1, "abc|1", 0},
      {"|24|1x|CL", 1, "|24|1x\x1b[2J\x1b[H", 0},
      {"x|CL", 0, "x\x0c", 0},
      {"|16|23x", 1, std::string(kWhiteOnBlack) + "\x1b[0;37m\x1b[47mx", 0},
      {"|15|00", 1, "\x1b[1;37m\x1b[40m\x1b[0;30m\x1b[40m", 0},
      {"`4", 1, "\x1b[0;31m\x1b[40m", 0},
      {"`x`", 1, "`x`", 0},
      {"`0`!`@`#`$`%", 1,
       "\x1b[1;32m\x1b[40m\x1b[1;36m\x1b[40m\x1b[1;31m\x1b[40m"
       "\x1b[1;35m\x1b[40m\x1b[1;33m\x1b[40m\x1b[1;37m\x1b[40m",
       0},
      {"|CR|CR", 0, "\r\n\r\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    InstallPortForTest(&port_);
    port_.output.clear();
    caller.ansi = static_cast<uint8_t>(c.ansi);
    WritePiped(c.text);
    FlushOutput();
    EXPECT_EQ(port_.output, c.sent);
    EXPECT_EQ(LinesOnPage(), 1 + c.lines);
  }
}

// Every byte of the game's own texts that starts no code is sent as it
// stands, the glyphs of 01h-1Fh included (a sysop's screen text draws its
// arrows with 10h and 11h), and the measures count it as one column.
TEST_F(DoorOutputTest, GameTextBytesThatStartNoCodeGoOutUnchanged) {
  for (int b = 1; b <= 0xFF; ++b) {
    if (b == '|' || b == '`') continue;
    const std::string text = std::string(1, static_cast<char>(b)) + "A|05B";
    SCOPED_TRACE(b);
    InstallPortForTest(&port_);
    port_.output.clear();
    WritePiped(text);
    FlushOutput();
    EXPECT_EQ(port_.output, std::string(1, static_cast<char>(b)) + "A\x1b[0;35m\x1b[40mB");
    EXPECT_EQ(StripCodes(text), std::string(1, static_cast<char>(b)) + "AB");
    EXPECT_EQ(PadVisible(text, 2), std::string(1, static_cast<char>(b)) + "A|05");
    EXPECT_EQ(ShownLineWidths(text), std::vector<int>{3});
  }
}

TEST_F(DoorOutputTest, EveryColourSequence) {
  const char* foreground[16] = {"0;30", "0;34", "0;32", "0;36", "0;31", "0;35",
                                "0;33", "0;37", "1;30", "1;34", "1;32", "1;36",
                                "1;31", "1;35", "1;33", "1;37"};
  const char* background[8] = {"40", "44", "42", "46", "41", "45", "43", "47"};
  for (int f = 0; f < 16; ++f) {
    for (int b = 0; b < 8; ++b) {
      port_.output.clear();
      SetColour(f, b);
      FlushOutput();
      EXPECT_EQ(port_.output, std::string("\x1b[") + foreground[f] + "m\x1b[" +
                                  background[b] + "m");
      // The local screen follows: the colours read back are those sent.
      EXPECT_EQ(CurrentForeground(), f);
      EXPECT_EQ(CurrentBackground(), b);
    }
  }
  port_.output.clear();
  SetColour(16, 2);   // foreground out of range: background only
  SetColour(3, 8);    // background out of range: foreground only
  SetColour(-1, -1);  // nothing
  FlushOutput();
  EXPECT_EQ(port_.output, "\x1b[42m\x1b[0;36m");
}

TEST_F(DoorOutputTest, PlainCallerGetsNoCodesAndTheLocalColourStays) {
  caller.ansi = 0;
  WritePiped("|12red`4");
  SetBackground(3);
  MoveCursor(10, 5);
  FlushOutput();
  EXPECT_EQ(port_.output, "red");
  EXPECT_EQ(screen.attribute, 0x07);
}

TEST_F(DoorOutputTest, LocalScreenDrawsWhatIsSent) {
  WritePipedLine("|12Hi");
  EXPECT_EQ(ConsoleRowText(1).substr(0, 3), "Hi ");
  EXPECT_EQ(screen.cells[0][0].attr, 0x0C);
  EXPECT_EQ(screen.cursor_row, 2);
  EXPECT_EQ(LinesOnPage(), 2);
}

TEST_F(DoorOutputTest, CursorClearAndBackspace) {
  MoveCursor(33, 17);
  FlushOutput();
  EXPECT_EQ(port_.output, "\x1b[17;33H");
  SendRaw("junk");
  FlushOutput();
  SetLinesOnPage(9);
  port_.output.clear();
  ClearScreen();
  Backspace(2);
  Backspace(0);
  FlushOutput();
  // An ANSI caller's screen is erased and the cursor homed.
  EXPECT_EQ(port_.output, "\x1b[2J\x1b[H\b \b\b \b");
  EXPECT_EQ(LinesOnPage(), 1);
  EXPECT_EQ(ConsoleRowText(1), std::string(80, ' '));
  // A caller without ANSI gets the form feed, which never reaches the
  // local screen.
  caller.ansi = 0;
  port_.output.clear();
  ClearScreen();
  FlushOutput();
  EXPECT_EQ(port_.output, "\x0c");
  EXPECT_EQ(ConsoleRowText(1), std::string(80, ' '));
  // A local visit sends nothing at all.
  caller.local_mode = true;
  port_.output.clear();
  ClearScreen();
  WritePiped("local|CR");
  FlushOutput();
  EXPECT_EQ(port_.output, "");
}

TEST_F(DoorOutputTest, SendLineRawAndBlankLines) {
  SendLineRaw("a");
  BlankLines(2);
  BlankLines(0);
  BlankLines(-3);
  FlushOutput();
  EXPECT_EQ(port_.output, "a\r\n\r\n\r\n");
  EXPECT_EQ(LinesOnPage(), 4);
}

TEST(TextMeasure, StripPadCapitalise) {
  EXPECT_EQ(StripCodes("|12Cool|14Virus"), "CoolVirus");
  EXPECT_EQ(StripCodes("ab|"), "ab");
  EXPECT_EQ(StripCodes("a`4b`"), "ab");
  EXPECT_EQ(StripCodes("|zzq|"), "q");
  EXPECT_EQ(PadVisible("|12Cool|14Virus", 5), "|12Cool|14V");
  EXPECT_EQ(PadVisible("abc", 6), "abc   ");
  EXPECT_EQ(PadVisibleDots("abc", 6), "abc...");
  EXPECT_EQ(PadVisible("|05abc|07", 2), "|05ab|07");
  EXPECT_EQ(PadVisible("abc", 0), "");
  EXPECT_EQ(PadVisible("abc", -4), "");
  EXPECT_EQ(PadVisibleDots("`1x", 3), "`1x..");
  // A bar or backtick that starts no code shows as text, as WritePiped
  // writes it, and counts in the width: a name like these fills its box
  // exactly, not a column or four past it.
  struct PadCase {
    const char* text;
    int width;
    const char* padded;
  };
  for (const PadCase& c : std::vector<PadCase>{
           {"50|50", 6, "50|50 "},
           {"Goo|1", 7, "Goo|1  "},
           {"|zzq|", 6, "|zzq| "},
           {"a|", 2, "a|"},
           {"ab`x", 3, "ab "},       // "`x" does not fit and goes whole
           {"ab`xc", 4, "ab`x"},
           {"|1", 1, " "},
           {"x|CRy", 3, "x|CRy "},   // a line break is a code, no column
       }) {
    std::string padded = PadVisible(c.text, c.width);
    EXPECT_EQ(padded, c.padded) << c.text;
    std::vector<int> widths = ShownLineWidths(padded);
    EXPECT_EQ(std::accumulate(widths.begin(), widths.end(), 0), c.width) << c.text;
  }
  EXPECT_EQ(CapitaliseWords("hELLO wORLD"), "Hello World");
  EXPECT_EQ(CapitaliseWords(" two  blanks 9lives"), " Two  Blanks 9lives");
  EXPECT_EQ(CapitaliseWords(""), "");
}

TEST_F(DoorOutputTest, ShownLineWidthsMatchWhatTheWriterDraws) {
  struct Case {
    const char* text;
    std::vector<int> widths;
  } cases[] = {
      {"", {0}},
      {"|13Hello|07!", {6}},
      {"|23x|24y", {5}},                 // |24 is no code: the bar and 24 show
      {"a|CRbcd|CLef", {1, 3, 2}},
      {"`!M`$U`zq", {5}},                // `z is no colour: both characters show
      {"ab|", {3}},                      // too short for a code
      {"ab|1", {4}},
      {"tail`", {5}},
      {"||05", {1}},                     // the first bar shows, the second starts a code
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ShownLineWidths(c.text), c.widths);
    if (c.widths.size() == 1) {
      // The writer itself, from column 1.
      ClearScreen();
      WritePiped(c.text);
      EXPECT_EQ(screen.cursor_column - 1, c.widths[0]);
    }
  }
}

// What a caller wrote, as another caller and the sysop see it: colours
// act, every other code and every control byte never does. The bytes sent
// are the typed characters with the colours' sequences between them; the
// measures agree with what is drawn.
TEST_F(DoorOutputTest, CallerTextKeepsColoursAndShowsEveryOtherCodeAsText) {
  struct Case {
    std::string typed;
    std::string sent;  // with ansi on
  } cases[] = {
      {"plain text", "plain text"},
      {"|CLYour password, please:", "|CLYour password, please:"},
      {"a|CRb|CR", "a|CRb|CR"},
      {"||CL|||CR", "||CL|||CR"},
      {"|05red|CLx", "\x1b[0;35m\x1b[40mred|CLx"},
      {"|15`4`%`x`", "\x1b[1;37m\x1b[40m\x1b[0;31m\x1b[40m\x1b[1;37m\x1b[40m`x`"},
      {"|24|cl|C", "|24|cl|C"},  // no codes; the cut one at the end stays text too
      {"ends in a bar|", "ends in a bar|"},
      {"\x1b[2J\x1b]0;PWNED\x07\x0c\r\nx\x7f", "[2J]0;PWNEDx"},
      {std::string(1, kLiteralMark) + "|CL" + kLiteralMark, "|CL"},  // the mark itself is no caller's byte
      {"\x9b\x9d\x9c\x90", "\x9b\x9d\x9c\x90"},  // CP437 letters for the caller's side
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string shown = CallerText(c.typed);
    caller.ansi = 1;
    SetColour(7, 0);
    ClearScreen();
    FlushOutput();
    port_.output.clear();
    int lines = LinesOnPage();
    WritePiped(shown);
    FlushOutput();
    EXPECT_EQ(port_.output, c.sent);
    EXPECT_EQ(LinesOnPage(), lines);
    // One row, as wide as the text without its colour sequences.
    std::string visible;
    for (size_t i = 0; i < c.sent.size(); ++i) {
      if (c.sent[i] == '\x1b')
        i = c.sent.find('m', i);
      else
        visible += c.sent[i];
    }
    EXPECT_EQ(ShownLineWidths(shown), std::vector<int>{static_cast<int>(visible.size())});
    EXPECT_EQ(screen.cursor_column - 1, static_cast<int>(visible.size()));
    EXPECT_EQ(ShownLineWidths(PadVisible(shown, 4)), std::vector<int>{4});
    // The game's text around it keeps its own codes: nothing of the caller's
    // joins with them into another code.
    SetColour(7, 0);
    FlushOutput();
    port_.output.clear();
    WritePiped("|13" + shown + "|CR|07");
    FlushOutput();
    EXPECT_EQ(port_.output, "\x1b[1;35m\x1b[40m" + c.sent + "\r\n\x1b[0;37m\x1b[40m");
  }
}

// Every code the writer knows and every byte, in a caller's text between
// two letters: the colours (|00-|23 and the backtick ones) act as in the
// game's own text; every other two digits, |CL and |CR show as typed and
// break no line; C0 controls and DEL never reach the line; every other
// byte goes as it is.
TEST_F(DoorOutputTest, CallerTextOfEveryCodeAndEveryByte) {
  caller.ansi = 1;
  auto sent = [&](const std::string& text) {
    SetColour(7, 0);
    FlushOutput();
    port_.output.clear();
    WritePiped(text);
    FlushOutput();
    return port_.output;
  };
  for (int n = 0; n <= 99; ++n) {
    const std::string typed = "a|" + std::string(1, static_cast<char>('0' + n / 10)) +
                              static_cast<char>('0' + n % 10) + "b";
    SCOPED_TRACE(typed);
    EXPECT_EQ(sent(CallerText(typed)), sent(typed));
    EXPECT_EQ(sent(typed) == typed, n > 23);
  }
  for (int c = 0x20; c < 0x7F; ++c) {
    const std::string typed = std::string("a`") + static_cast<char>(c) + "b";
    SCOPED_TRACE(typed);
    EXPECT_EQ(sent(CallerText(typed)), sent(typed));
  }
  for (const std::string code : {"|CL", "|CR", "|cl", "|Cr"}) {
    SCOPED_TRACE(code);
    const int lines = LinesOnPage();
    EXPECT_EQ(sent(CallerText("a" + code + "b")), "a" + code + "b");
    EXPECT_EQ(LinesOnPage(), lines);
  }
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const std::string typed = std::string("a") + static_cast<char>(byte) + "b";
    const bool control = byte < 0x20 || byte == 0x7F;
    EXPECT_EQ(sent(CallerText(typed)), control ? "ab" : typed);
  }
}

class DisplayFileTest : public DoorOutputTest {
 protected:
  void SetUp() override {
    DoorOutputTest::SetUp();
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  std::string Shown(const std::string& name, bool pause) {
    port_.output.clear();
    DisplayFile(name, pause);
    FlushOutput();
    return port_.output;
  }
  TempGameDir game_dir_{TempGameDir::kEnter, "display"};
};

TEST_F(DisplayFileTest, PicksAnsOrAscAndStopsAtCtrlZ) {
  Write("menu.ans", "\x1b[1;31mANSI\r\n\x1a" "after");
  Write("menu.asc", "plain\r\n");
  Write("instruct.doc", "doc");
  EXPECT_EQ(Shown("menu", false), "\x1b[1;31mANSI\r\n");
  caller.ansi = 0;
  EXPECT_EQ(Shown("menu", false), "plain\r\n");
  EXPECT_EQ(Shown("instruct.doc", false), "doc");
  EXPECT_EQ(Shown("missing", true), "");
  std::filesystem::remove("menu.ans");
  caller.ansi = 1;
  EXPECT_EQ(Shown("menu", false), "plain\r\n");
}

TEST(ScreenFiles, PlainCallersGetNoEscapesAndResetsKeepTheGamesBackground) {
  struct Case {
    std::string stored;
    std::string ansi;   // what an ANSI caller gets
    std::string plain;  // and one without ANSI
  } cases[] = {
      {"\x1b[0;1;32mHi\x1b[0;37m you", "\x1b[0;1;32m\x1b[40mHi\x1b[0;37m\x1b[40m you", "Hi you"},
      {"\x1b[m\x1b[0m\x1b[1;33mx", "\x1b[m\x1b[40m\x1b[0m\x1b[40m\x1b[1;33mx", "x"},
      // A background of its own stays; one before the reset does not count.
      {"\x1b[0;33;44mx\x1b[44;0mx", "\x1b[0;33;44mx\x1b[44;0m\x1b[40mx", "xx"},
      {"\x1b[0;48;5;17mx", "\x1b[0;48;5;17mx", "x"},
      // Cursor moves, clears, other escapes: dropped whole for a plain caller.
      {"\x1b[2J\x1b[10;5Ha\x1b[Kb\x1b(Bc\x1b[?25ld", "\x1b[2J\x1b[10;5Ha\x1b[Kb\x1b(Bc\x1b[?25ld",
       "abcd"},
      {"end\x1b[", "end\x1b[", "end"},
      {"\xdb\xb0 box\r\n", "\xdb\xb0 box\r\n", "\xdb\xb0 box\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.stored));
    EXPECT_EQ(ScreenFileForCaller(c.stored, true), c.ansi);
    EXPECT_EQ(ScreenFileForCaller(c.stored, false), c.plain);
  }
}

TEST_F(DisplayFileTest, ThePlainCallerReadsTheFileAndTheSysopSeesItsColours) {
  Write("instruct.doc", "\x1b[0;1;32mTHE IDEA\r\n\x1b[0;37mGrow.\r\n");
  caller.ansi = 0;
  EXPECT_EQ(Shown("instruct.doc", false), "THE IDEA\r\nGrow.\r\n");
  EXPECT_EQ(screen.cells[0][0].attr, 0x0A);  // light green on the sysop's screen
}

TEST_F(DisplayFileTest, PausesAtThePageLength) {
  std::string text;
  for (int i = 1; i <= 7; ++i) text += "line" + std::to_string(i) + "\r\n";
  Write("long.asc", text);
  caller.page_length = 3;
  const std::string prompt =
      "\x1b[1;31m\x1b[40m-More- \x1b[1;33m\x1b[40m(\x1b[1;37m\x1b[40mY"
      "\x1b[1;33m\x1b[40m)es, (\x1b[1;37m\x1b[40mN\x1b[1;33m\x1b[40m)o, ("
      "\x1b[1;37m\x1b[40mC\x1b[1;33m\x1b[40m)ontinuous? \x1b[1;37m\x1b[40m";
  // Stop at the first pause.
  port_.input = "n";
  std::string shown = Shown("long", true);
  EXPECT_EQ(shown.substr(0, 14), "line1\r\nline2\r\n");
  EXPECT_EQ(shown.substr(14, prompt.size()), prompt);
  EXPECT_EQ(shown.find("line3"), std::string::npos);
  // Continuous: one pause, then the rest.
  port_.input = "c";
  port_.input_pos = 0;
  shown = Shown("long", true);
  EXPECT_NE(shown.find("line7\r\n"), std::string::npos);
  EXPECT_EQ(shown.find("-More-"), shown.rfind("-More-"));
  // Continue each page: pauses after lines 2, 4 and 6.
  port_.input = "y\ry";
  port_.input_pos = 0;
  shown = Shown("long", true);
  EXPECT_NE(shown.find("line7\r\n"), std::string::npos);
  EXPECT_EQ(port_.input_pos, 3u);
  // No pause asked for, or no page length known: no prompt.
  EXPECT_EQ(Shown("long", false), text);
  caller.page_length = 0;
  EXPECT_EQ(Shown("long", true), text);
}

}  // namespace
