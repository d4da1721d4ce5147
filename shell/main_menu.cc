// The main menu: mail first, the dead turned away, then the main screen
// with its status panel and one key; also the hidden page.
#include "shell/main_menu.h"

#include "combat/attack.h"
#include "combat/battle.h"
#include "community/mail.h"
#include "community/news.h"
#include "door/door.h"
#include "door/menu_table.h"
#include "league/league_screens.h"
#include "records/game.h"
#include "records/player.h"
#include "records/player_screens.h"
#include "records/ranking.h"
#include "shell/sewers.h"

namespace {

// The first row of the menu's entries, below the ooze.
constexpr int kFirstEntryRow = 11;

// One menu entry: the key between two small dots, then the label.
std::string MenuEntry(char key, const std::string& label) {
  return "    |05\xFA|14" + std::string(1, key) + "|05\xFA" + label;
}

// A left part padded to the status panel's column, then the panel's text.
std::string WithPanel(const std::string& left, const std::string& panel) {
  return PadVisible(left, 44) + panel;
}

std::string NoPanel() { return ""; }

void ShowInstructions() {
  ClearScreen();
  DisplayFile("instruct.doc", true);
  PressAnyKey();
}

void WriteMailFromMenu() {
  ClearScreen();
  WriteMail();
}

// The main menu: every key, the rows its entries stand on, the status
// panel beside them and what each key does. The shown entries take rows 11
// on in this order; an entry only of a board in a league leaves its row
// empty on a board of its own; a hidden key (no label) takes no row. Q (no
// procedure) leaves the menu for the farewell.
struct MenuKey {
  char key;
  const char* label;      // after the key; nullptr: a hidden key
  bool league_only;
  std::string (*panel)(); // the status panel's text on the entry's row
  void (*run)();
};
constexpr MenuKey kMenu[] = {
    {'?', " |15Help", false, NoPanel, ShowInstructions},
    {'W', "|15rite |07M|15ail", false, [] { return std::string("|07S|13tats|07:"); },
     WriteMailFromMenu},
    {'L', "|15ist |07K|15nown |07V|15irii", false,
     [] { return "|08" + std::string(17, '\xC4'); }, ShowTopList},
    {'B', "|15attles", false, [] { return std::string("|07Y|13our |07N|13ame|07:"); },
     BattleMenu},
    {'A', "|15ttack |07V|15irii", false,
     [] { return "|15" + PadVisible(ShownVirusName(player), 17); }, AttackMenu},
    {'V', "|15iew |07S|15tats", false, [] { return std::string("|07S|13ize|07:"); }, ShowStats},
    {'S', "|15ewers", false,
     [] { return PadVisible("|14" + IntToStr(player.size) + " |15Bytes", 17); }, SewersMenu},
    {kLeagueRankingKey, "|15ther |07B|15oards", true,
     [] { return std::string("|07B|13attles |07L|13eft|07:"); }, ShowLeagueRanking},
    {'Q', "|15uit |07G|15ame", false,
     [] { return PadVisible("|14" + IntToStr(player.battles_left), 17); }, nullptr},
    {'*', nullptr, false, NoPanel, ShowAboutAuthors},
    {'D', nullptr, false, NoPanel, NewsPrompt},
};

}  // namespace

int MainMenuEntryRow(char key) { return MenuEntryRow(kMenu, kFirstEntryRow, key); }

int MainMenuChoiceRow() { return kFirstEntryRow + ShownMenuEntries(kMenu) + 1; }

void ShowMainScreen(bool in_league) {
  ClearScreen();
  // Rows 1-4: slime dripping from the top of the screen.
  WritePipedLine("|02\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF"
                 "|10\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF"
                 "|02\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF"
                 "|08\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF");
  WritePipedLine("|02 \xDB   \xDB  \xDB    |10\xDB   \xDB     \xDB  |02\xDB    \xDB   \xDB   "
                 "|10\xDB  \xDB     |08\xDB    \xDB   \xDB");
  WritePipedLine("|02 \xDC       \xB1    |10\xDC         \xB1       |02\xDC      "
                 "|10\xB1        |08\xDC");
  WritePipedLine("|02         \xFA         |10    \xFA             |02      \xFA");
  // Rows 5-7: the title box.
  WritePipedLine("    |05\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
  WritePipedLine("    |05\xBA |15Zelvina Main  |05\xBA |08the hub of the hard drive");
  WritePipedLine("    |05\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
  // Rows 8-10: a trail of ooze leading down to the menu.
  WritePipedLine("|08  \xB0\xB0|02\xB1\xB1|10\xB2\xB2\xDB|02\xB2\xB1|08\xB0\xB0\xB0\xB0\xB0");
  WritePipedLine("|08    \xB0|02\xB1|10\xB2|02\xB1|08\xB0");
  WritePipedLine("|08     \xB0|02\xB1|08\xB0");
  // The menu on the left, the status panel on the right.
  for (const MenuKey& entry : kMenu) {
    if (entry.label == nullptr) continue;
    bool shown = in_league || !entry.league_only;
    std::string left = shown ? MenuEntry(entry.key, entry.label) : "";
    std::string panel = entry.panel();
    WritePipedLine(panel.empty() ? left : WithPanel(left, panel));
  }
  // The choice box under the menu; the echoed key lands in column 18.
  WritePipedLine("      |05\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
  WritePipedLine("      |05\xB3 |15C|07hoice|08: |05< > |05\xB3");
  WritePiped("      |05\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
  MoveCursor(18, MainMenuChoiceRow());
  SetForeground(13);
}

void ShowAboutAuthors() {
  ClearScreen();
  WritePipedLine("|15You found a hidden command!!!");
  // The heading takes the place of the key prompt, which leaves the cursor
  // at the start of its row.
  PressAnyKey();
  WritePipedLine("|14About The Author(s)....");
  WritePipedLine("|03December 2026: Zelvina 2.0 grew up on DOS boards and now runs under Linux,");
  WritePipedLine("|03on telnet nodes and serial lines alike, several callers at once.");
  WritePipedLine("|03Coming next: more target files for every stealth level, and new riddles.");
  WritePipedLine("|03Maybe one day viruses will form real teams and raise their children.");
  WritePipedLine("|03Many thanks to the game's first author, whose pond all of this crawled from,");
  WritePipedLine("|03and to every sysop who let a virus loose on the board.");
  PressAnyKey();
}

bool MainMenu() {
  ReadMail();
  if (player.dead) {
    TellDead();
    return false;
  }
  // league.toml is read once a menu, for its line and its key.
  const bool in_league = LeagueActive();
  ShowMainScreen(in_league);
  // Without a league the ranking's key is one the menu ignores, as any key
  // outside the set.
  std::string keys;
  for (const MenuKey& entry : kMenu) {
    if (in_league || !entry.league_only) keys += entry.key;
  }
  char key = HotKey(keys, true);
  BlankLines(1);
  const MenuKey* entry = FindMenuEntry(kMenu, key);
  if (entry->run == nullptr) return false;
  entry->run();
  return true;
}
