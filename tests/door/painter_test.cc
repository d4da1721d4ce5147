/*
 * Checks the exact bytes that bring a terminal from one ScreenModel to another. The first tests
 * call PaintFull and PaintDiff on local models: `shown` is what the terminal displays, `now` is
 * what it should display, and both calls bring `shown` up to date. Later tests drive the same
 * painting through the Console calls, which work on the global `screen` and write to an attached
 * descriptor, here a pipe. That state outlives a test, so those tests reset `screen` first and
 * detach at the end. The last test covers how the environment decides whether the locale is UTF-8.
 */
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <utility>
#include <vector>
#include <cstdlib>
#include <string>

#include "door/local_console.h"
#include "platform/utf8.h"

namespace {

// A terminal already showing `now` after a full paint.
ScreenModel PaintedCopy(const ScreenModel& now) {
  ScreenModel shown;
  // Called for its effect on `shown`; the bytes it returns are not needed here.
  PaintFull(shown, now, true);
  return shown;
}

TEST(Painter, UnchangedScreenPaintsNothing) {
  ScreenModel now;
  // The text lands in the global `screen`, which is why `now` is copied from it afterwards.
  ConsolePutText(1, 1, "Hello", 0x1E);
  now = screen;
  ScreenModel shown = PaintedCopy(now);
  EXPECT_EQ(PaintDiff(shown, now, true), "");
  EXPECT_EQ(PaintDiff(shown, now, false), "");
}

TEST(Painter, OneChangedCellPaintsAShortSequence) {
  struct Case {
    const char* name;
    uint8_t ch, attr;
    bool utf8;
    std::string expected;
  };
  for (const Case& c : {
           // The attribute's low four bits are the foreground, the next three the background, the
           // top bit blink. 0x1E is foreground 14 (yellow, 93) on background 1 (blue, 44); 0x84 is
           // foreground 4 (red, 31) on black (40) with blink (5). Attribute 0x07 is already active
           // after the full paint, so those cases expect no colour sequence. The closing \x1b[H
           // puts the cursor back at row 1, column 1.
           Case{"same colours", 'X', 0x07, true, "\x1b[5;10HX\x1b[H"},
           Case{"yellow on blue", 'X', 0x1E, true,
                "\x1b[5;10H\x1b[0;93;44mX\x1b[H"},
           Case{"blinking red", 'X', 0x84, true, "\x1b[5;10H\x1b[0;31;40;5mX\x1b[H"},
           Case{"box glyph as UTF-8", 0xC4, 0x07, true, "\x1b[5;10H\xe2\x94\x80\x1b[H"},
           Case{"box glyph as ASCII", 0xC4, 0x07, false, "\x1b[5;10H-\x1b[H"},
           Case{"block as ASCII", 0xDB, 0x07, false, "\x1b[5;10H#\x1b[H"},
           Case{"accented letter as ASCII", 0x99, 0x07, false, "\x1b[5;10HO\x1b[H"},
           Case{"control glyph as UTF-8", 0x0C, 0x07, true,
                "\x1b[5;10H\xe2\x99\x80\x1b[H"},
           Case{"control glyph raw is made safe", 0x1B, 0x07, false,
                "\x1b[5;10H.\x1b[H"},
           // 9Bh, a cent sign in CP437, is a CSI to a terminal that is not UTF-8.
           Case{"C1 control byte as ASCII", 0x9B, 0x07, false, "\x1b[5;10Hc\x1b[H"},
           Case{"C1 byte as its glyph", 0x9B, 0x07, true, "\x1b[5;10H\xc2\xa2\x1b[H"},
           Case{"first letter past the controls as ASCII", 0xA0, 0x07, false,
                "\x1b[5;10Ha\x1b[H"},
           Case{"NUL is a blank", 0x00, 0x70, true, "\x1b[5;10H\x1b[0;30;47m \x1b[H"},
       }) {
    ScreenModel now;
    ScreenModel shown = PaintedCopy(now);
    // Cells count from 0 and terminal positions from 1, so [4][9] is row 5, column 10.
    now.cells[4][9] = {c.ch, c.attr};
    EXPECT_EQ(PaintDiff(shown, now, c.utf8), c.expected) << c.name;
    // An empty second diff shows that the first one recorded the change in `shown`.
    EXPECT_EQ(PaintDiff(shown, now, c.utf8), "") << c.name;
  }
}

// Every byte a cell can hold paints as one character the sysop's terminal
// shows, never a control: printable ASCII for a terminal that is not
// UTF-8, one character outside C0, DEL and C1 for one that is.
TEST(Painter, EveryByteOfACellPaintsAsOneShownCharacter) {
  const std::string before = "\x1b[5;10H", after = "\x1b[H";
  for (bool utf8 : {false, true}) {
    // Starts at 1 because NUL, which paints as a blank, has its own case in the table above.
    for (int byte = 1; byte < 256; ++byte) {
      SCOPED_TRACE(std::to_string(byte) + (utf8 ? " UTF-8" : " 8-bit"));
      ScreenModel now;
      // The cell must start out different from the byte under test, or the diff would be empty;
      // 'X' itself therefore starts from 'Y'.
      now.cells[4][9] = {static_cast<uint8_t>(byte == 'X' ? 'Y' : 'X'), 0x07};
      ScreenModel shown = PaintedCopy(now);
      now.cells[4][9] = {static_cast<uint8_t>(byte), 0x07};
      const std::string out = PaintDiff(shown, now, utf8);
      // Must stop the test on failure: the substr lengths below are unsigned and would wrap around
      // on a shorter string.
      ASSERT_GT(out.size(), before.size() + after.size());
      ASSERT_EQ(out.substr(0, before.size()), before);
      ASSERT_EQ(out.substr(out.size() - after.size()), after);
      const std::string glyph = out.substr(before.size(), out.size() - before.size() - after.size());
      if (!utf8) {
        ASSERT_EQ(glyph.size(), 1u);
        EXPECT_TRUE(glyph[0] >= 0x20 && glyph[0] < 0x7F) << static_cast<int>(glyph[0]);
        continue;
      }
      char32_t code_point = 0;
      // Consuming the whole glyph proves it is a single character, however many bytes it takes.
      ASSERT_EQ(ReadUtf8Character(glyph, 0, code_point), glyph.size());
      EXPECT_FALSE(code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F))
          << static_cast<uint32_t>(code_point);
    }
  }
}

TEST(Painter, RunsOfChangesNeedNoCursorMoves) {
  ScreenModel now;
  ScreenModel shown = PaintedCopy(now);
  now.cursor_column = 15;
  now.cursor_row = 3;
  for (int column = 0; column < 4; ++column) now.cells[2][column].ch = 'a' + column;
  // A gap of two unchanged cells in the same colours is printed again
  // instead of a cursor move.
  now.cells[2][6].ch = 'Z';
  // Columns 5 and 6 are the two spaces before Z; the last move goes to the model's cursor, row 3,
  // column 15.
  EXPECT_EQ(PaintDiff(shown, now, true), "\x1b[3Habcd  Z\x1b[3;15H");
  // A long gap is jumped over.
  now.cells[2][0].ch = '1';
  now.cells[2][20].ch = '2';
  EXPECT_EQ(PaintDiff(shown, now, true), "\x1b[3H1\x1b[3;21H2\x1b[3;15H");
}

TEST(Painter, NeverReliesOnWrappingAfterTheLastColumn) {
  ScreenModel now;
  ScreenModel shown = PaintedCopy(now);
  now.cells[0][79].ch = 'E';
  now.cells[1][0].ch = 'S';
  // Row 2 follows directly in cell order, yet it gets its own move, because terminals differ in
  // where the cursor stands after printing in column 80.
  EXPECT_EQ(PaintDiff(shown, now, true), "\x1b[1;80HE\x1b[2HS\x1b[H");
}

TEST(Painter, CursorMoveAloneAndBell) {
  ScreenModel now;
  ScreenModel shown = PaintedCopy(now);
  now.cursor_column = 40;
  now.cursor_row = 25;
  EXPECT_EQ(PaintDiff(shown, now, true), "\x1b[25;40H");
  // Several bells between two paints ring once.
  now.bell_count += 3;
  EXPECT_EQ(PaintDiff(shown, now, true), "\a");
}

TEST(Painter, FullPaintClearsAndCoversEveryCell) {
  ScreenModel now;
  // The last cell of the 25 by 80 screen. 0x4F is foreground 15 (97) on background 4 (41).
  now.cells[24][79] = {'#', 0x4F};
  now.cursor_column = 3;
  now.cursor_row = 2;
  ScreenModel shown;
  std::string bytes = PaintFull(shown, now, true);
  // rfind with position 0 matches only at the start, so this is a prefix test.
  EXPECT_EQ(bytes.rfind("\x1b[0m\x1b[2J\x1b[H", 0), 0u);
  EXPECT_NE(bytes.find("\x1b[0;97;41m#"), std::string::npos);
  // 2000 glyphs plus one move per row after the first, colours and the cursor.
  EXPECT_LT(bytes.size(), 2000u + 24 * 8 + 64);
  EXPECT_EQ(bytes.substr(bytes.size() - 6), "\x1b[2;3H");
  EXPECT_EQ(PaintDiff(shown, now, true), "");
}

// Drains what is waiting in the pipe. The read end must be non-blocking: the write end stays open,
// so a blocking read would hang once the pipe is empty.
std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[65536];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
  return bytes;
}

TEST(Painter, TerminalWrapperPaintsFullThenChangesThenNothing) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  // The test writes and reads in one thread, so a whole paint has to fit in the pipe or the write
  // would block for good.
  fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
  screen = ScreenModel();
  ConsoleAttachTerminal(fds[1]);
  ConsolePaint();
  std::string first = ReadAll(fds[0]);
  EXPECT_EQ(first.rfind("\x1b[0m\x1b[2J", 0), 0u);
  ConsolePaint();
  EXPECT_EQ(ReadAll(fds[0]), "");
  ConsolePutText(1, 1, "Hi", 0x07);
  ConsolePaint();
  // No move comes before the text, since the previous paint left the cursor at row 1, column 1.
  EXPECT_EQ(ReadAll(fds[0]), "Hi\x1b[H");
  // Detaching paints what is left, then gives the terminal back.
  ConsoleGotoXY(1, 2);
  ConsoleDetachTerminal();
  EXPECT_EQ(ReadAll(fds[0]), "\x1b[2H\x1b[0m\x1b[?25h");
  ConsolePaint();  // detached: nothing goes anywhere
  EXPECT_EQ(ReadAll(fds[0]), "");
  // A new attach starts with a full paint again.
  ConsoleAttachTerminal(fds[1]);
  ConsolePaint();
  EXPECT_EQ(ReadAll(fds[0]).rfind("\x1b[0m\x1b[2J", 0), 0u);
  // Detaching writes to the descriptor, so it comes before the close.
  ConsoleDetachTerminal();
  close(fds[0]);
  close(fds[1]);
}

TEST(Painter, RepaintAndFailedWriteBringBackAFullPaint) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
  screen = ScreenModel();
  ConsoleAttachTerminal(fds[1]);
  ConsolePaint();
  // Empties the pipe so the next check sees only the repaint.
  ReadAll(fds[0]);
  ConsoleRepaint();
  ConsolePaint();
  EXPECT_EQ(ReadAll(fds[0]).rfind("\x1b[0m\x1b[2J", 0), 0u);

  // The terminal's descriptor fails for a moment (closed), then works again.
  int spare = dup(fds[1]);
  // `spare` keeps the pipe's write end open while the descriptor number the console holds becomes
  // invalid, so the next paint fails to write.
  close(fds[1]);
  ConsolePutText(1, 1, "lost", 0x07);
  ConsolePaint();
  // Puts the pipe back under the same number, so the console needs no new attach.
  ASSERT_EQ(dup2(spare, fds[1]), fds[1]);
  close(spare);
  ConsolePaint();
  std::string bytes = ReadAll(fds[0]);
  // After a failed write the terminal's contents are unknown, so a diff would not do; the full
  // paint also carries the text that failed to go out.
  EXPECT_EQ(bytes.rfind("\x1b[0m\x1b[2J", 0), 0u);
  EXPECT_NE(bytes.find("lost"), std::string::npos);
  ConsoleDetachTerminal();
  close(fds[0]);
  close(fds[1]);
}

// Runs each test with the three locale variables unset and puts them back afterwards, since the
// environment belongs to the whole process.
class LocaleEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* value = getenv(name);
      // nullopt marks a variable that was not set, as distinct from one set to an empty string, so
      // TearDown knows which to unset.
      saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1); else unsetenv(name.c_str());
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(LocaleEnvironment, Utf8DetectedFromTheUsualVariables) {
  if (!setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
  // The probe above switched the locale when it succeeded; going back to "C" gives the last check
  // a known value to compare with.
  setlocale(LC_CTYPE, "C");
  EXPECT_FALSE(LocaleIsUtf8());
  setenv("LANG", "C.UTF-8", 1);
  EXPECT_TRUE(LocaleIsUtf8());
  setenv("LC_CTYPE", "C", 1);  // LC_CTYPE outranks LANG
  EXPECT_FALSE(LocaleIsUtf8());
  setenv("LC_ALL", "C.UTF-8", 1);  // LC_ALL outranks both
  EXPECT_TRUE(LocaleIsUtf8());
  // The program's own locale is left as it was.
  EXPECT_STREQ(setlocale(LC_CTYPE, nullptr), "C");
}

}  // namespace
