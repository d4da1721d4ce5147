// Whole visits seen by a real terminal emulator (libvterm) on a
// pseudo-terminal and on a DOOR32.SYS socket, once as a CP437 terminal and
// once as a UTF-8 terminal that answers the door's cursor position
// questions. After every screen the caller's 80 x 25 cells must equal the
// door's own screen model of the same moment: what the caller sees is what
// the sysop sees.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "community/mail.h"
#include "door/cp437.h"
#include "door/local_console.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/harness_visit.h"
#include "tests/e2e/harness_vterm.h"

namespace e2e {
namespace {

struct TerminalCase {
  const char* name;
  Line line;
  bool utf8;
  int rows = 25;  // the terminal's height
};

void PrintTo(const TerminalCase& c, std::ostream* os) { *os << c.name; }

// A visit with the terminal on the caller's end of the line.
class TerminalVisit {
 public:
  TerminalVisit(GameDir& dir, const TerminalCase& c)
      : door_(dir, Options(c.line, c.utf8)),
        terminal_(c.utf8, c.rows),
        link_(door_,
              [this](std::string_view bytes) {
                terminal_.Feed(bytes);
                return terminal_.TakeAnswers();
              }),
        utf8_(c.utf8),
        rows_(c.rows) {}

  Door& door() { return door_; }
  CallerTerminal& terminal() { return terminal_; }

  // Hands the door's new output to the terminal and its answers back.
  void Sync() { link_.Sync(); }
  void Settle() { link_.Settle(); }
  // Plays through answers until goal shows, the terminal kept in step.
  bool Until(std::string_view goal, const std::vector<Answer>& answers = {}) {
    bool reached = PlayUntil(door_, goal, answers);
    Settle();
    return reached;
  }
  void Send(std::string_view keys) { door_.Send(keys); }
  // Up to the title's key pause, the terminal answering the door's
  // questions about it on the way (PlayUntil alone would not answer them).
  bool UntilTitle() {
    for (int i = 0; i < 250 && !TitleShown(); ++i) Sync();
    Settle();
    return TitleShown();
  }

  // The door's screen model at this moment: the game's CP437 stream since
  // the first clear screen (the UTF-8 probe before it is no part of the
  // game's screen) through the door's own ANSI interpreter.
  void BuildModel() const {
    std::string stream = door_.Output();
    if (utf8_) stream = Utf8ToCp437(stream, -1);
    size_t first = stream.find("\x1b[2J");
    screen = ScreenModel();
    LocalAnsiReset();
    ConsoleSetWindow(1, 24);
    if (first == std::string::npos) return;
    for (char c : std::string_view(stream).substr(first)) LocalAnsiPut(c);
  }

  // The caller's cells beside the model's: rows 1-24 (row 25 is the
  // sysop's status line, which the caller never gets), characters, the
  // background everywhere and the foreground where something is drawn.
  std::string Differences() const {
    BuildModel();
    std::ostringstream out;
    int shown = 0;
    for (int row = 1; row <= 24; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const ScreenCell& cell = screen.cells[row - 1][column - 1];
        int ch = terminal_.Cp437At(column, row);
        uint8_t attr = terminal_.AttributeAt(column, row);
        bool blank = cell.ch == ' ' || cell.ch == 0 || cell.ch == 0xFF;
        uint8_t mask = blank ? 0x70 : 0xFF;
        if (ch == cell.ch && (attr & mask) == (cell.attr & mask)) continue;
        if (shown++ < 8) {
          out << "row " << row << " column " << column << ": caller "
              << std::hex << ch << "/" << int(attr) << ", sysop " << int(cell.ch)
              << "/" << int(cell.attr) << std::dec << "\n";
        }
      }
    }
    for (int column = 1; rows_ > 24 && column <= 80; ++column) {
      if (terminal_.CodePointAt(column, 25) != U' ' && shown++ < 8) {
        out << "row 25 column " << column << " is not blank on the caller's side\n";
      }
    }
    if (terminal_.CursorColumn() != screen.cursor_column ||
        terminal_.CursorRow() != screen.cursor_row) {
      out << "cursor: caller " << terminal_.CursorColumn() << "," << terminal_.CursorRow()
          << ", sysop " << screen.cursor_column << "," << screen.cursor_row << "\n";
    }
    if (shown > 8) out << "... " << shown << " cells differ\n";
    return out.str();
  }

 private:
  bool TitleShown() const {
    return VisibleText(door_.Output()).find("[Press Any Key]") != std::string::npos;
  }
  // A terminal that answers the character-set question is given the
  // door's real wait for the answer.
  static DoorOptions Options(Line line, bool answers) {
    DoorOptions options;
    options.line = line;
    options.terminal_answers = answers;
    return options;
  }
  Door door_;
  CallerTerminal terminal_;
  TerminalLink link_;
  bool utf8_;
  int rows_;
};

class CallerTerminalVisit : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(CallerTerminalVisit, EveryScreenMatchesTheSysopsModel) {
  const TerminalCase& c = GetParam();
  GameDir dir;
  dir.InstallShippedData();
  TerminalVisit visit(dir, c);
  Door& door = visit.door();

  // The title, after the probe: nothing of it left on the screen.
  ASSERT_TRUE(visit.UntilTitle()) << door.Output();
  EXPECT_EQ(visit.Differences(), "") << "title";
  EXPECT_EQ(visit.terminal().ScrolledOffSinceClear(), 0) << "title";
  // The logo's blocks: Unicode on a UTF-8 terminal, CP437 bytes otherwise.
  std::string raw = door.Output();
  EXPECT_EQ(raw.find("\xe2\x96\x88") != std::string::npos, c.utf8);
  EXPECT_EQ(raw.find('\xDB') != std::string::npos, !c.utf8);
  EXPECT_EQ(visit.terminal().CodePointAt(17, 2), U'\u2588');

  // Enter as CR LF: one key for the pause, nothing left over for the next
  // question.
  visit.Send("\r\n");
  ASSERT_TRUE(visit.Until("Do you want to become a virus? ")) << VisibleText(door.Output());
  EXPECT_EQ(visit.Differences(), "") << "creation";
  visit.Send("Y");
  ASSERT_TRUE(visit.Until("Choose A Name for yourself: ")) << VisibleText(door.Output());
  // 7Fh erases; Enter as CR NUL.
  visit.Send(std::string("Slimx\x7f" "ey\r\0", 9));
  ASSERT_TRUE(visit.Until("What kind of Virus Are You?")) << VisibleText(door.Output());
  EXPECT_EQ(visit.Differences(), "") << "creation";
  visit.Send("M");

  // The news and the welcome mail.
  ASSERT_TRUE(visit.Until("esterday's News: ", {{"[Press Any Key]", " "}}))
      << VisibleText(door.Output());
  EXPECT_EQ(visit.Differences(), "") << "news";
  visit.Send("C");
  ASSERT_TRUE(visit.Until("End of message command: ", {{"[Press Any Key]", " "}}))
      << VisibleText(door.Output());
  EXPECT_EQ(visit.Differences(), "") << "mail";
  visit.Send("N");
  ASSERT_TRUE(visit.Until(kMainMenuPrompt)) << VisibleText(door.Output());
  EXPECT_EQ(visit.Differences(), "") << "main menu";
  EXPECT_EQ(visit.terminal().ScrolledOffSinceClear(), 0) << "main menu";

  // The virus's stats.
  visit.Send("V");
  ASSERT_TRUE(visit.Until("[Press Any Key]")) << VisibleText(door.Output());
  EXPECT_EQ(visit.Differences(), "") << "stats";
  EXPECT_EQ(visit.terminal().ScrolledOffSinceClear(), 0) << "stats";
  visit.Send(" ");
  ASSERT_TRUE(visit.Until(kMainMenuPrompt)) << VisibleText(door.Output());

  // The exchange takes 25 rows, its blank top row scrolling away (and on
  // the sysop's 24 its top rule too); on 24 rows it is drawn without them,
  // and nothing scrolls.
  visit.Send("S");
  ASSERT_TRUE(visit.Until("[Sewers]")) << VisibleText(door.Output());
  EXPECT_EQ(visit.Differences(), "") << "sewers";
  EXPECT_EQ(visit.terminal().ScrolledOffSinceClear(), 0) << "sewers";
  visit.Send("E");
  ASSERT_TRUE(visit.Until("Your Choice: ")) << VisibleText(door.Output());
  if (c.rows == 24) {
    EXPECT_EQ(visit.Differences(), "") << "exchange";
  }
  EXPECT_EQ(visit.terminal().ScrolledOffSinceClear(), c.rows == 24 ? 0 : 1) << "exchange";
  EXPECT_EQ(visit.terminal().CursorRow(), c.rows);
  visit.Send("Q");
  ASSERT_TRUE(visit.Until("[Sewers]")) << VisibleText(door.Output());
  visit.Send("R");
  ASSERT_TRUE(visit.Until(kMainMenuPrompt)) << VisibleText(door.Output());

  // Home, End, PgUp and Up in application mode change nothing here.
  size_t before = door.Output().size();
  visit.Send("\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[5~\x1bOA\x1b[2~\x1bOP");
  visit.Settle();
  EXPECT_EQ(door.Output().size(), before) << VisibleText(door.Output().substr(before));

  // A mail to oneself ended by CR LF: "Mail sent!" waits for its key.
  visit.Send("W");
  ASSERT_TRUE(visit.Until("Send mail to whom? ")) << VisibleText(door.Output());
  visit.Send("Slimey\r\n");
  ASSERT_TRUE(visit.Until("Message Topic: ")) << VisibleText(door.Output());
  visit.Send("Hello\r\nA line of slime\r\n\r\n");
  ASSERT_TRUE(visit.Until("Mail sent!")) << VisibleText(door.Output());
  ASSERT_TRUE(visit.Until("[Press Any Key]")) << VisibleText(door.Output());
  visit.Settle();
  EXPECT_EQ(VisibleText(door.Pending()), "") << "the LF answered the pause";
  EXPECT_EQ(visit.Differences(), "") << "mail sent";
  visit.Send(" ");
  ASSERT_TRUE(visit.Until("End of message command: ")) << VisibleText(door.Output());
  EXPECT_EQ(visit.Differences(), "") << "mail reader";
  visit.Send("N");
  ASSERT_TRUE(visit.Until(kMainMenuPrompt)) << VisibleText(door.Output());

  // The instructions, a page at a time.
  visit.Send("?");
  ASSERT_TRUE(visit.Until("-More- ")) << VisibleText(door.Output());
  EXPECT_EQ(visit.Differences(), "") << "instructions";
  EXPECT_EQ(visit.terminal().ScrolledOffSinceClear(), 0) << "instructions' first page";
  visit.Send("N");
  ASSERT_TRUE(visit.Until("[Press Any Key]")) << VisibleText(door.Output());
  EXPECT_EQ(visit.Differences(), "") << "instructions' end";
  visit.Send(" ");
  ASSERT_TRUE(visit.Until(kMainMenuPrompt)) << VisibleText(door.Output());

  // The battle screen, and back.
  visit.Send("B");
  ASSERT_TRUE(visit.Until("Battles Left Today")) << VisibleText(door.Output());
  EXPECT_EQ(visit.Differences(), "") << "battle";
  EXPECT_EQ(visit.terminal().ScrolledOffSinceClear(), 0) << "battle";
  visit.Send("R");
  ASSERT_TRUE(visit.Until(kMainMenuPrompt)) << VisibleText(door.Output());

  // The top list, then the farewell with the terminal's own colours.
  visit.Send("L");
  ASSERT_TRUE(visit.Until("[Press Any Key]")) << VisibleText(door.Output());
  EXPECT_EQ(visit.Differences(), "") << "top list";
  EXPECT_EQ(visit.terminal().ScrolledOffSinceClear(), 0) << "top list";
  visit.Send(" ");
  ASSERT_TRUE(visit.Until(kMainMenuPrompt)) << VisibleText(door.Output());
  visit.Send("Q");
  ASSERT_TRUE(visit.Until("[Press Any Key]")) << VisibleText(door.Output());
  EXPECT_EQ(visit.Differences(), "") << "top list at the quit";
  visit.Send(" ");
  EXPECT_EQ(door.WaitExit(10000), 0);
  visit.Settle();
  // The name was typed with an erased x.
  EXPECT_NE(VisibleText(door.Output()).find("Please wait, Slimey . . . ZzZzZzZz"),
            std::string::npos);
  EXPECT_EQ(visit.Differences(), "") << "farewell";
  EXPECT_TRUE(visit.terminal().PenIsDefault());
  // No erase backed up past column 1: on PuTTY nothing stray was left.
  EXPECT_EQ(visit.terminal().BackspacesAtColumnOne(), 0);
  EXPECT_EQ(door.Output().substr(door.Output().size() - 4), "\x1b[0m");
}

// The character set from the command line, before or after the drop file:
// no question to the terminal then. Without it an ANSI caller is asked and
// a terminal that does not answer stays CP437.
TEST(CallerCharset, CommandLineOrProbe) {
  struct Case {
    std::vector<std::string> args;
    bool ansi;
    bool probe;
    bool utf8;
  } cases[] = {
      {{"-c", "utf8", "door.sys"}, true, false, true},
      {{"door.sys", "-c", "UTF-8"}, false, false, true},
      {{"door.sys", "-c", "cp437"}, true, false, false},
      {{"door.sys"}, true, true, false},
      {{"door.sys"}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args) + (c.ansi ? " ansi" : ""));
    GameDir dir;
    dir.InstallShippedData();
    DoorOptions options;
    options.args = c.args;
    options.drop_file_name = "door.sys";
    options.drop_file_contents = DoorSys("Tester", "Test Caller", 60, c.ansi);
    Door door(dir, options);
    ASSERT_TRUE(WaitForVisible(door, "[Press Any Key]")) << door.Output();
    std::string raw = door.Output();
    EXPECT_EQ(raw.find("\x1b[6n") != std::string::npos, c.probe);
    EXPECT_EQ(raw.find("\xe2\x96\x88") != std::string::npos, c.utf8);
    EXPECT_EQ(raw.find('\xDB') != std::string::npos, !c.utf8);
  }
}

// A dead virus with mail waiting reads the mail and then gets the dead
// virus's text: a screen of its own, not drawn on under the message.
TEST(DeadCallerTerminal, TheDeadTextStandsOnAClearedScreenAfterTheMail) {
  GameDir dir;
  dir.InstallShippedData();
  WriteMaintStamp(dir);
  Player gunk = KnownPlayer("Tester", "Gunk");
  gunk.dead = 1;
  WritePlayers(dir, {{1, gunk}});
  MailRecord mail = BlankMail();
  mail.recipient.Set("GUNK");
  mail.sender.Set("Zelvina");
  mail.topic.Set("Defeat!");
  mail.text_lines[0].Set("You were enslaved by Blob for a day.");
  dir.Write(kMailFile, EncodeMail(mail));

  TerminalVisit visit(dir, {"PtyUtf8", Line::kPty, true});
  ASSERT_TRUE(visit.UntilTitle()) << visit.door().Output();
  ASSERT_TRUE(visit.Until("End of message command: ",
                          {{"[Press Any Key]", " "}, {"esterday's News: ", "C"}}))
      << VisibleText(visit.door().Output());
  visit.Send("N");
  ASSERT_TRUE(visit.Until("You are dead.")) << VisibleText(visit.door().Output());
  ASSERT_TRUE(visit.Until("[Press Any Key]")) << VisibleText(visit.door().Output());
  EXPECT_EQ(visit.Differences(), "");
  const CallerTerminal& terminal = visit.terminal();
  EXPECT_EQ(terminal.CodePointAt(1, 1), U'\u2554') << "the frame's corner in the top row";
  std::string ascii;  // the screen's ASCII letters, row by row
  for (int row = 1; row <= 24; ++row) {
    for (int column = 1; column <= 80; ++column) {
      char32_t c = terminal.CodePointAt(column, row);
      ascii += c < 0x80 ? static_cast<char>(c) : '?';
    }
    ascii += '\n';
  }
  EXPECT_EQ(ascii.find("End of message command"), std::string::npos) << ascii;
  EXPECT_EQ(ascii.find("enslaved"), std::string::npos) << ascii;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CallerTerminalVisit,
    ::testing::Values(TerminalCase{"PtyCp437", Line::kPty, false},
                      TerminalCase{"PtyUtf8", Line::kPty, true},
                      TerminalCase{"SocketCp437", Line::kSocket, false},
                      TerminalCase{"SocketUtf8", Line::kSocket, true},
                      // 80x24, which the terminal reports to the door's probe.
                      TerminalCase{"Socket80x24", Line::kSocket, true, 24}),
    [](const ::testing::TestParamInfo<TerminalCase>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
