// The main menu: mail first, the dead turned away, then the main screen
// with its status panel and one key; also the hidden page.
#include "shell/main_menu.h"

#include "combat/attack.h"
#include "combat/battle.h"
#include "community/mail.h"
#include "community/news.h"
#include "door/door.h"
#include "league/league_screens.h"
#include "records/game.h"
#include "records/player.h"
#include "records/player_screens.h"
#include "records/ranking.h"
#include "shell/sewers.h"

namespace {

// One menu entry: the key between two small dots, then the label.
std::string MenuEntry(char key, const std::string& label) {
  return "    |05\xFA|14" + std::string(1, key) + "|05\xFA" + label;
}

// A left part padded to the status panel's column, then the panel's text.
std::string WithPanel(const std::string& left, const std::string& panel) {
  return PadVisible(left, 44) + panel;
}

}  // namespace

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
  // Rows 11-19: the menu on the left, the status panel on the right.
  WritePipedLine(MenuEntry('?', " |15Help"));
  WritePipedLine(WithPanel(MenuEntry('W', "|15rite |07M|15ail"), "|07S|13tats|07:"));
  WritePipedLine(WithPanel(MenuEntry('L', "|15ist |07K|15nown |07V|15irii"),
                           "|08" + std::string(17, '\xC4')));
  WritePipedLine(WithPanel(MenuEntry('B', "|15attles"), "|07Y|13our |07N|13ame|07:"));
  WritePipedLine(WithPanel(MenuEntry('A', "|15ttack |07V|15irii"),
                           "|15" + PadVisible(player.virus_name.Get(), 17)));
  WritePipedLine(WithPanel(MenuEntry('V', "|15iew |07S|15tats"), "|07S|13ize|07:"));
  WritePipedLine(WithPanel(MenuEntry('S', "|15ewers"),
                           PadVisible("|14" + IntToStr(player.size) + " |15Bytes", 17)));
  // Row 18 is empty on a board of its own; a board in a league offers its
  // ranking there.
  WritePipedLine(WithPanel(in_league ? MenuEntry(kLeagueRankingKey, "|15ther |07B|15oards") : "",
                           "|07B|13attles |07L|13eft|07:"));
  WritePipedLine(WithPanel(MenuEntry('Q', "|15uit |07G|15ame"),
                           PadVisible("|14" + IntToStr(player.battles_left), 17)));
  // Rows 20-22: the choice box; the echoed key lands in column 18.
  WritePipedLine("      |05\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
  WritePipedLine("      |05\xB3 |15C|07hoice|08: |05< > |05\xB3");
  WritePiped("      |05\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
  MoveCursor(18, 21);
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

void MainMenu() {
  ReadMail();
  if (player.dead) {
    quit_request = true;
    TellDead();
    return;
  }
  // league.toml is read once a menu, for its line and its key.
  const bool in_league = LeagueActive();
  ShowMainScreen(in_league);
  // Without a league the ranking's key is one the menu ignores, as any key
  // outside the set.
  std::string keys = "*?WLBAVSQD";
  if (in_league) keys += kLeagueRankingKey;
  char key = HotKey(keys, true);
  BlankLines(1);
  switch (key) {
    case '?':
      ClearScreen();
      DisplayFile("instruct.doc", true);
      PressAnyKey();
      break;
    case 'W':
      ClearScreen();
      WriteMail();
      break;
    case 'L': ShowTopList(); break;
    case 'B': BattleMenu(); break;
    case 'A': AttackMenu(); break;
    case 'V': ShowStats(); break;
    case 'S': SewersMenu(); break;
    case 'Q': quit_request = true; break;
    case '*': ShowAboutAuthors(); break;
    case 'D': NewsPrompt(); break;
    case kLeagueRankingKey: ShowLeagueRanking(); break;
    default: break;
  }
}
