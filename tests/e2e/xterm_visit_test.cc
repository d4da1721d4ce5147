// Whole visits as xterm.js shows them, at 80 x 25 and at 80 x 24 (told by
// DOOR.SYS and the window, or by xterm.js's answers to the door's
// questions), the keys and pastes sent as xterm.js sends them. At every
// menu each cursor and editing key and a paste change nothing on the
// screen, and at every pause all but Down and PgDn (which go on); every
// screen reads right on a light-background terminal (black text on white);
// and a second terminal with PuTTY's Backspace (at column 1 it goes up to
// the end of the line above) shows the same cells, so no erase left a
// stray letter. The day's battles, quiz and flirt show that no key ran a
// command.
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "door/cp437.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/harness_visit.h"
#include "tests/e2e/harness_xterm.h"

namespace e2e {
namespace {

struct XtermCase {
  const char* name;
  Line line;
  int rows;
  bool utf8;
  // No -c: the door asks the terminal (its character set and rows), and
  // xterm.js answers within the door's real wait for it.
  bool probe = false;
  // A caller without ANSI (DOOR.SYS "NG", DOOR32.SYS 0).
  bool ansi = true;
};

void PrintTo(const XtermCase& c, std::ostream* os) { *os << c.name; }

// The cursor and editing keys, alone and with the modifiers terminals send
// them with.
const char* const kKeys[] = {
    "up",         "down",       "right",      "left",       "home",      "end",
    "pgup",       "pgdn",       "insert",     "delete",     "ctrl-up",   "ctrl-down",
    "ctrl-right", "ctrl-left",  "shift-home", "ctrl-end",   "shift-pgup", "ctrl-pgdn",
    "shift-insert", "ctrl-delete", "alt-left", "shift-right"};
// Menu letters of every menu, in a paste of several lines.
const char kPasteText[] = "Quit? yes\nSewers: BAWL\nM F N 1 2 3 R\n";

// A CR LF text with its line'th line (1-based) replaced by value.
std::string WithLine(std::string text, int line, const std::string& value) {
  size_t at = 0;
  for (int i = 1; i < line; ++i) at = text.find("\r\n", at) + 2;
  return text.replace(at, text.find("\r\n", at) - at, value);
}

// The caller's line and drop file: on a pseudo-terminal of the terminal's
// rows a DOOR.SYS with them as its screen length (line 21) and, when node
// is not 0, the node on line 4 (for the sysop's --monitor); DOOR32.SYS has
// no such lines, so a socket caller's terminal is taken to have 25 rows.
DoorOptions Options(const XtermCase& c, int node) {
  DoorOptions options;
  options.line = c.line;
  const char* charset = c.utf8 ? "utf8" : "cp437";
  if (c.line == Line::kSocket) {
    options.drop_file_name = "door32.sys";
    options.drop_file_contents = Door32Sys(2, 5, "Tester", "Test Caller", 60, c.ansi);
  } else {
    options.drop_file_name = "door.sys";
    std::string text = WithLine(DoorSys("Tester", "Test Caller", 60, c.ansi), 21,
                                std::to_string(c.rows));
    options.drop_file_contents = node == 0 ? text : WithLine(text, 4, std::to_string(node));
    options.pty_rows = c.rows;
  }
  options.args = {"-c", charset, options.drop_file_name};
  if (c.probe) {
    options.args = {options.drop_file_name};
    options.terminal_answers = true;
  }
  return options;
}

// Cells of a plain caller's screen in anything but the terminal's own
// colours and plain letters (empty when there is none).
std::string CellsNotPlain(const TermScreen& screen) {
  for (int row = 1; row <= screen.rows; ++row) {
    for (int column = 1; column <= screen.columns; ++column) {
      TermCell cell = screen.At(column, row);
      TermCell plain;
      plain.code = cell.code;
      if (!(cell == plain)) {
        return "row " + std::to_string(row) + " column " + std::to_string(column) + " in\n  " +
               screen.Row(row);
      }
    }
  }
  return "";
}

class XtermVisit {
 public:
  XtermVisit(GameDir& dir, const XtermCase& c, int node = 0)
      : ansi_(c.ansi),
        door_(dir, Options(c, node)),
        xterm_({.columns = 80, .rows = c.rows, .utf8 = c.utf8}),
        putty_({.columns = 80, .rows = c.rows, .putty_backspace = true, .utf8 = c.utf8}),
        link_(door_, [this](std::string_view bytes) {
          putty_.Feed(bytes);
          putty_.TakeAnswers();
          xterm_.Feed(bytes);
          return xterm_.TakeAnswers();
        }) {}

  Door& door() { return door_; }
  TermScreen Screen() { return xterm_.Screen(); }
  // What xterm.js sends when text is pasted.
  std::string PasteBytes(std::string_view text) { return xterm_.Paste(text); }

  // Feeds both terminals until the door's output has been still for a
  // moment, xterm.js's answers sent back.
  void Settle() { link_.Settle(); }
  // Plays through answers until goal shows, then checks the screen it
  // settles on.
  bool Until(std::string_view goal, const std::vector<Answer>& answers = {},
             const std::vector<std::string>& stop = {}) {
    bool reached = PlayUntil(door_, goal, answers, stop, 15000, [this](const Answer& answer) {
      Settle();
      CheckScreen(answer.when);
      if (answer.when == "[Press Any Key]" || answer.when == "-More- ") {
        KeysChangeNothing(answer.when, true);
      }
    });
    Settle();
    if (reached) CheckScreen(goal);
    return reached;
  }
  void Send(std::string_view keys) { door_.Send(keys); }
  // Up to the title's key pause, the terminal answering the door's
  // questions on the way (PlayUntil alone would not answer them); the
  // mark stays, so the pause is still to be answered.
  bool UntilTitle() {
    for (int i = 0; i < 250; ++i) {
      link_.Sync();
      if (VisibleText(door_.Output()).find("[Press Any Key]") != std::string::npos) return true;
    }
    return false;
  }

  // The screen reads right on a light background, and PuTTY shows what
  // xterm.js shows.
  void CheckScreen(std::string_view where) {
    SCOPED_TRACE(std::string(where));
    TermScreen screen = xterm_.Screen();
    if (ansi_) {
      EXPECT_EQ(LightBackgroundFaults(screen), "");
    } else {
      EXPECT_EQ(CellsNotPlain(screen), "") << "a caller without ANSI";
    }
    TermScreen on_putty = putty_.Screen();
    EXPECT_EQ(on_putty.Differences(screen, 3), "") << "PuTTY against xterm.js";
    EXPECT_EQ(on_putty.wrapped_backspaces, 0) << "a Backspace at column 1";
  }

  // At a menu: every key and a paste, each as xterm.js sends it, leave the
  // screen as it was. At a pause Down and PgDn go on like a space, so they
  // are not sent there.
  void KeysChangeNothing(std::string_view where, bool at_pause = false) {
    SCOPED_TRACE(std::string(where));
    TermScreen before = xterm_.Screen();
    // Without ANSI there is no telling a paste from typing: no paste then.
    EXPECT_EQ(before.bracketed_paste, ansi_) << "pastes are told from typing";
    std::string keys;
    for (std::string_view key : kKeys) {
      bool goes_on = key.ends_with("down") || key.ends_with("pgdn");
      if (!at_pause || !goes_on) keys += xterm_.Key(key);
    }
    if (ansi_) keys += xterm_.Paste(kPasteText);
    size_t output = door_.Output().size();
    door_.Send(keys);
    Settle();
    EXPECT_EQ(xterm_.Screen().Differences(before, 3), "")
        << VisibleText(door_.Output().substr(output));
  }

 private:
  bool ansi_;
  Door door_;
  XtermTerminal xterm_;
  XtermTerminal putty_;
  TerminalLink link_;
};

std::optional<Player> Stored(const std::vector<Player>& records, const std::string& handle) {
  for (size_t slot = 1; slot < records.size(); ++slot)
    if (!records[slot].slot_free && records[slot].handle.Get() == handle) return records[slot];
  return std::nullopt;
}

class XtermCallerVisit : public ::testing::TestWithParam<XtermCase> {};

TEST_P(XtermCallerVisit, KeysAndPastesChangeNothingAndEveryScreenReadsRight) {
  GameDir dir;
  dir.InstallShippedData();
  XtermVisit visit(dir, GetParam());
  Door& door = visit.door();
  ASSERT_TRUE(visit.UntilTitle()) << VisibleText(door.Output());
  // The logo's blocks as the terminal takes them (asked for, or named by -c).
  EXPECT_EQ(door.Output().find("\xe2\x96\x88") != std::string::npos, GetParam().utf8);
  // The answers on the way from one menu to the next: the pauses, the new
  // virus's name, the questions of a special file met instead of a fight.
  const std::vector<Answer> on_the_way = {
      {"[Press Any Key]", " "},
      {"-More- ", " "},
      {"Choose A Name for yourself: ", "Slimey\r"},
      {"Open it? ", "\r"},
      {"to save her? ", "\r"},
      {"Listen to him? ", "\r"},
  };
  // Each menu as it shows, and the letter that goes on from it once the
  // keys have been sent there.
  struct Step {
    const char* menu;
    char key;
  };
  auto at_menus = [&](std::initializer_list<Step> steps) {
    for (const Step& step : steps) {
      SCOPED_TRACE(step.menu);
      ASSERT_TRUE(visit.Until(step.menu, on_the_way)) << VisibleText(door.Output());
      // On 24 rows nothing of a menu's screen scrolls away (on 25 the
      // exchange's blank row and top rule do, under its prompt).
      TermScreen menu = visit.Screen();
      if (menu.rows < 25) {
        EXPECT_EQ(menu.scrolled_since_clear, 0) << "rows scrolled away:\n" << menu.Row(1);
      }
      visit.KeysChangeNothing(step.menu);
      // The first fault is the one to read: the visit goes no further.
      if (HasFailure()) return;
      visit.Send(std::string(1, step.key));
    }
  };
  at_menus({
      {"Do you want to become a virus? ", 'Y'},
      {"What kind of Virus Are You?", 'M'},
      {"esterday's News: ", 'C'},
      {"End of message command: ", 'N'},
      {kMainMenuPrompt, 'S'},
      {"[Sewers]", 'C'},
      {"Say Something? ", 'N'},  // the slime board
      {"[Sewers]", 'E'},
      {"Your Choice: ", 'Q'},  // the exchange
      {"[Sewers]", 'F'},
      {"Whatcha gunna do: ", 'N'},  // the flirt: a nod
      {"[Sewers]", 'R'},
      {kMainMenuPrompt, 'B'},
      {"Choice: [ ]", 'S'},  // the battle menu: a scan uses a battle
  });
  if (HasFailure()) return;
  // A special file met instead of a fight leads back to the battle menu,
  // where the next scan uses another battle.
  // The fight is told by its strike line: its prompt "Your Choice: " also
  // begins the battle menu's "Your Choice: [ ]".
  int scans = 1;
  while (!visit.Until("I)nfect this file!", on_the_way, {"Choice: [ ]"})) {
    ASSERT_LT(scans, 10) << VisibleText(door.Output());
    visit.Send("S");
    ++scans;
  }
  visit.KeysChangeNothing("the fight");
  visit.Send("A");  // abandon
  at_menus({
      {"Choice: [ ]", 'R'},
      {kMainMenuPrompt, 'A'},
      {"Your Choice: ", 'R'},  // the attack menu
      {kMainMenuPrompt, '?'},  // the instructions, a page at a time
      {kMainMenuPrompt, 'Q'},
  });
  if (HasFailure()) return;
  ASSERT_TRUE(visit.Until("[Press Any Key]")) << "the quit's top list";
  visit.Send(" ");
  EXPECT_EQ(door.WaitExit(10000), 0);
  visit.Settle();
  visit.CheckScreen("farewell");

  std::optional<Player> slimey = Stored(ReadPlayers(dir), "TESTER");
  ASSERT_TRUE(slimey.has_value());
  EXPECT_EQ(slimey->battles_left, 15 - scans);
  EXPECT_EQ(slimey->attacks_left, 1);
  EXPECT_EQ(slimey->quiz_today, 0);
  EXPECT_EQ(slimey->flirted_today, 1) << "the one nod";
  if (!GetParam().ansi) {
    EXPECT_EQ(door.Output().find('\x1b'), std::string::npos) << "no escape for a plain caller";
  }
}

// After the sysop's chat the caller's screen is the game's again, every
// cell with its colours as they were: xterm.js tells the game's black from
// the terminal's own background, which a light terminal shows white. The
// chat's screen reads right there too, and so does the farewell of the
// visit's end: the sysop's kick, or a SIGTERM (the BBS ending the door),
// each told on a line of its own at a pause.
void ChatThenEnd(const XtermCase& c, bool by_signal) {
  SCOPED_TRACE(std::string(c.name) + (by_signal ? " SIGTERM" : " kick"));
  GameDir dir;
  dir.InstallShippedData();
  XtermVisit visit(dir, c, 3);
  Door& door = visit.door();
  std::vector<Answer> answers = EntryAnswers();
  answers.push_back({"Do you want to become a virus? ", "Y"});
  answers.push_back({"Choose A Name for yourself: ", "Slimey\r"});
  answers.push_back({"What kind of Virus Are You?", "M"});
  ASSERT_TRUE(visit.Until(kMainMenuPrompt, answers)) << VisibleText(door.Output());
  visit.Send("B");
  ASSERT_TRUE(visit.Until("Choice: [ ]")) << VisibleText(door.Output());
  const TermScreen game = visit.Screen();

  DoorOptions sysop;
  sysop.line = Line::kLocal;
  sysop.args = {"--monitor", "3"};
  Door monitor(dir, sysop);
  // The monitor shows the caller's screen and its status line.
  ASSERT_TRUE(WaitForVisible(monitor, "Alt-Z Help")) << VisibleText(monitor.Output());
  monitor.Send("\x1b" "c");
  ASSERT_TRUE(visit.Until("Chat mode engaged...")) << VisibleText(door.Output());
  monitor.Send("Hello from the sysop\r");
  ASSERT_TRUE(visit.Until("Hello from the sysop")) << VisibleText(door.Output());
  visit.Send("Hi back\r");
  ASSERT_TRUE(visit.Until("Hi back")) << VisibleText(door.Output());
  monitor.Send("\x1b");  // a lone Esc ends the chat
  ASSERT_TRUE(visit.Until("Chat mode complete...")) << VisibleText(door.Output());
  EXPECT_EQ(visit.Screen().Differences(game), "");

  // The battle menu takes its keys as before.
  visit.Send("V");
  ASSERT_TRUE(visit.Until("[Press Any Key]")) << VisibleText(door.Output());
  if (by_signal) {
    door.Signal(SIGTERM);
  } else {
    monitor.Send("\x1bk");  // Alt-K: the kick
  }
  EXPECT_EQ(door.WaitExit(), 0);
  visit.Settle();
  visit.CheckScreen("ended");
  TermScreen told = visit.Screen();
  EXPECT_EQ(told.cursor_column, 1);
  ASSERT_GT(told.cursor_row, 1);
  EXPECT_EQ(told.Row(told.cursor_row - 1),
            "The sysop has ended your visit." + std::string(49, ' '));
  EXPECT_EQ(monitor.WaitExit(), 0);
}

TEST(XtermSysop, AChatGivesBackEveryCellAndTheEndIsToldReadably) {
  ChatThenEnd({"Pty80x25Utf8", Line::kPty, 25, true}, false);
  ChatThenEnd({"Pty80x24Cp437", Line::kPty, 24, false}, true);
}

// A UTF-8 caller pastes a name of 40 characters with letters CP437 has:
// the field scrolls it inside its box, whose border and the rest of the
// screen stay as they were, and the virus is stored with the name's CP437
// letters and shown with them.
TEST(XtermNames, APastedAccentedNameStaysInItsBoxAndKeepsItsLetters) {
  GameDir dir;
  dir.InstallShippedData();
  XtermVisit visit(dir, {"Pty80x25Utf8", Line::kPty, 25, true});
  Door& door = visit.door();
  std::vector<Answer> answers = EntryAnswers();
  answers.push_back({"Do you want to become a virus? ", "Y"});
  ASSERT_TRUE(visit.Until("Choose A Name for yourself: ", answers)) << VisibleText(door.Output());
  const TermScreen empty = visit.Screen();
  const std::string name = "\xC3\x96gr\xC3\xAB \xC3\x87r\xC3\xBC\xC3\xB1" "ch the Oozing Lord of the Pipes";
  visit.Send(visit.PasteBytes(name));
  visit.Settle();
  // Only the field's columns (12-34 of row 10, and the cursor after them)
  // have changed.
  TermScreen typed = visit.Screen();
  EXPECT_EQ(typed.cursor_row, 10);
  EXPECT_LE(typed.cursor_column, 35);
  TermScreen outside_the_field = typed;
  for (int column = 12; column <= 35; ++column) {
    outside_the_field.cells[static_cast<size_t>(9 * 80 + column - 1)] = empty.At(column, 10);
  }
  outside_the_field.cursor_column = empty.cursor_column;
  EXPECT_EQ(outside_the_field.Differences(empty), "");
  EXPECT_NE(typed.Row(10).find("Pipes"), std::string::npos) << typed.Row(10);

  visit.Send("\r");
  answers.push_back({"What kind of Virus Are You?", "M"});
  ASSERT_TRUE(visit.Until(kMainMenuPrompt, answers)) << VisibleText(door.Output());
  TermScreen menu = visit.Screen();
  bool shown = false;
  for (int row = 1; row <= menu.rows; ++row)
    shown = shown || menu.Row(row).find("\xC3\x96gr\xC3\xAB \xC3\x87r\xC3\xBC\xC3\xB1" "ch") != std::string::npos;
  EXPECT_TRUE(shown) << "the main menu's panel names the virus";
  ASSERT_TRUE(QuitFromMainMenu(door));
  std::optional<Player> stored = Stored(ReadPlayers(dir), "TESTER");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->virus_name.Get(), Utf8ToCp437(name));
}

// The rest of the game's screens on a light-background terminal and beside
// PuTTY: the stats, the list, the news, a mail written, the sewers' growth,
// announcement, spying and transfer, the exchange's poster, charm and name
// question, the battle menu's laugh and stats and the hidden quiz. The
// Yes/No questions on the way take no key but their letters.
void TourTheScreens(const XtermCase& c) {
  SCOPED_TRACE(c.name);
  GameDir dir;
  dir.InstallShippedData();
  WriteMaintStamp(dir);
  Player gunk = KnownPlayer("Tester", "Gunk");
  gunk.pods = 20;
  gunk.size = 40;  // so the laugh heals, with a joke
  WritePlayers(dir, {{1, gunk}, {2, KnownPlayer("Other", "Blob")}});
  XtermVisit visit(dir, c);
  Door& door = visit.door();
  const std::vector<Answer> on_the_way = {
      {"[Press Any Key]", " "},
      {"-More- ", " "},
      {"esterday's News: ", "C"},
      {"End of message command: ", "N"}};
  struct Step {
    const char* send;
    const char* then;        // shown next, where the next step's keys go
    bool yes_no = false;     // then is a Yes/No question: the keys go there first
  };
  const Step steps[] = {
      {"", kMainMenuPrompt},
      {"V", kMainMenuPrompt},
      {"L", kMainMenuPrompt},
      {"D", "esterday's News: ", true},
      {"Y", kMainMenuPrompt},
      {"W", "Send mail to whom? "},
      {"Blob\r", "Message Topic: "},
      {"Hello\rA line of slime\r\r", "Mail sent!"},
      {"", kMainMenuPrompt},
      {"S", "[Sewers]"},
      {"A", "[Sewers]"},
      {"M", "-> "},
      {"Slime news\r", "[Sewers]"},
      {"S", "Who would you like to spy on: "},
      {"Blob\r", "[Sewers]"},
      {"T", "Who would you like to transfer to: "},
      {"Blob\r", "]: "},
      {"1\r", "[Sewers]"},
      {"V", "[Sewers]"},
      {"E", "Your Choice: "},
      {"1", "Your Choice: "},
      {"2", "How many would you like to buy? "},
      {"1\r", "Your Choice: "},
      {"5", "Would you like to change your name? ", true},
      {"N", "Your Choice: "},
      {"Q", "[Sewers]"},
      {"R", kMainMenuPrompt},
      {"B", "Choice: [ ]"},
      {"L", "Choice: [ ]"},
      {"V", "Choice: [ ]"},
      {"M", "What does M stand for? "},
      {"x\r", "Choice: [ ]"},
      {"R", kMainMenuPrompt},
  };
  ASSERT_TRUE(visit.UntilTitle()) << VisibleText(door.Output());
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.send) + " -> " + step.then);
    visit.Send(step.send);
    ASSERT_TRUE(visit.Until(step.then, on_the_way)) << VisibleText(door.Output());
    if (step.yes_no) visit.KeysChangeNothing(step.then);
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_NE(VisibleText(door.Output()).find("Laughter is the best medicine"), std::string::npos);
  ASSERT_TRUE(QuitFromMainMenu(door));
}

TEST(XtermScreens, EveryOtherScreenReadsRight) {
  TourTheScreens({"Pty80x25Utf8", Line::kPty, 25, true});
  TourTheScreens({"Pty80x24Cp437", Line::kPty, 24, false});
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, XtermCallerVisit,
    ::testing::Values(XtermCase{"Pty80x24Cp437", Line::kPty, 24, false},
                      XtermCase{"Socket80x25Utf8", Line::kSocket, 25, true},
                      XtermCase{"Socket80x24Probed", Line::kSocket, 24, true, true},
                      XtermCase{"Pty80x25Plain", Line::kPty, 25, false, false, false}),
    [](const ::testing::TestParamInfo<XtermCase>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
