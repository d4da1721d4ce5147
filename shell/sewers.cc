// The sewers: the second menu, for growing, talking and trading.
#include "shell/sewers.h"

#include "combat/growth.h"
#include "community/flirt.h"
#include "community/news.h"
#include "community/slime.h"
#include "community/spy.h"
#include "door/door.h"
#include "records/player.h"
#include "records/player_screens.h"
#include "shop/exchange.h"

// Colours a label in three parts: first letter, second letter, rest. 'D' with "Daily News" gives
// "|13D|08] |13D|05a|07ily News". The label needs at least two characters, since substr(2) throws
// on a shorter one.
std::string SewerEntry(char key, const std::string& label) {
  return "|13" + std::string(1, key) + "|08] |13" + label.substr(0, 1) + "|05" +
         label.substr(1, 1) + "|07" + label.substr(2);
}

// Accepts either letter case. The screen's label and the F key both ask this, so a male player is
// offered the same partner he then gets.
bool FlirtsWithZelvina(const Player& p) { return ToUpper(p.gender) == 'M'; }

void ShowSewersScreen() {
  // One column short of an 80-column screen, so the line end does not follow an automatic wrap and
  // leave an empty row.
  const std::string rule = "|08" + std::string(79, '\xDF');
  // The padding counts visible characters, not colour codes: 3 blanks and 36 columns put every
  // right-hand entry at column 40.
  auto menu_row = [](const std::string& left, const std::string& right) {
    WritePipedLine("   " + PadVisible(left, 36) + right);
  };
  ClearScreen();
  WritePipedLine(rule);
  // SEWERS in line-drawing letters.
  WritePipedLine("|10  \xC9\xCD\xCD\xCD  \xC9\xCD\xCD\xCD  \xB3   \xB3  \xC9\xCD\xCD\xCD  \xC9\xCD\xCD\xBB  \xC9\xCD\xCD\xCD"
                 "       |02Where else");
  WritePipedLine("|10  \xBA     \xBA     \xB3   \xB3  \xBA     \xBA  \xBA  \xBA"
                 "          |02can a Virus");
  WritePipedLine("|10  \xC8\xCD\xCD\xBB  \xCC\xCD\xCD   \xB3 \xC2 \xB3  \xCC\xCD\xCD   \xCC\xCD\xCB\xBC  \xC8\xCD\xCD\xBB"
                 "       |02grow?");
  WritePipedLine("|10     \xBA  \xBA     \xB3 \xB3 \xB3  \xBA     \xBA \xC8\xBB     \xBA");
  WritePipedLine("|10  \xCD\xCD\xCD\xBC  \xC8\xCD\xCD\xCD  \xC0\xC4\xC1\xC4\xD9  \xC8\xCD\xCD\xCD  \xD0  \xD0  \xCD\xCD\xCD\xBC");
  WritePipedLine(rule);
  // A band of green ooze carrying the greeting.
  WritePipedLine("|02\xB0\xB1\xB2|10|18\xB0\xB1\xB2\xB1\xB0|16|02\xB2\xB1\xB0\xB0\xB1\xB2|10|18\xB1\xB0|16|02\xB2\xB1\xB0");
  // In these rows |18 sets a green background, and |16 must restore black before the text, or the
  // green would run on behind it.
  WritePipedLine("|02\xB1\xB2|10|18\xB0|16|02\xB1 |14As you enter the sewer, you can");
  WritePipedLine("|02\xB2|10|18\xB1|16|02\xB0 |14hear oozing from other Virii growing.");
  WritePipedLine("|02\xB0 |15" + std::string(38, '\xC4'));
  menu_row(SewerEntry('A', "Attempt Growth"), SewerEntry('M', "Make Announcement"));
  menu_row(SewerEntry('C', "Converse w/ Slime"), SewerEntry('S', "Spy on other Virii"));
  menu_row(SewerEntry('D', "Daily News"), SewerEntry('T', "Transfer Protoplasm"));
  menu_row(SewerEntry('E', "Exchange Protoplasm"), SewerEntry('V', "View your Stats"));
  menu_row(SewerEntry('F', FlirtsWithZelvina(player) ? "Flirt w/ Zelvina" : "Flirt w/ Velko"),
           SewerEntry('R', "Return to Surface"));
  WritePipedLine("|02 \xDC   \xDC\xDC  |10\xB0   |02\xDC      \xDC   |10\xB0\xB0  |02\xDC");
  WritePipedLine("|02\xDF\xDB\xDF |10\xB1\xB2\xB1 |02\xDF\xDB\xDF|10 \xB0 |02\xDF\xDB\xDF |10\xB1\xB0 |02\xDF\xDB\xDF");
  WritePipedLine(rule);
  WritePipedLine("|10\xFE|02\xFE|08\xFE |02[|10Sewers|02]");
  // Written without a line end, so the cursor waits right after the prompt for the key that
  // SewersMenu reads.
  WritePiped("|02\xC4|10\xC4|02\xAF : |10");
}

// Each action comes back to the top of the loop, where the screen is drawn afresh from the
// player's current record. After R, MainMenu has nothing left to do and returns as well.
void SewersMenu() {
  for (;;) {
    ShowSewersScreen();
    // A new entry needs its key in this string, a case below and a place on the screen.
    char key = HotKey("!RFECASDMTV", true);
    BlankLines(1);
    TimedDelay(100);
    switch (key) {
      case 'A': TryToGrow(); break;
      case 'M': MakeAnnouncement(); break;
      case 'C': ShowSlimeBoard(); break;
      case 'S': SpyOnPlayer(); break;
      case 'D': NewsPrompt(); break;
      case 'T': TransferPods(); break;
      case 'E': ExchangeMenu(); break;
      case 'V': ShowStats(); break;
      // The gender is tested again here; a value other than M or F starts no flirt, and the loop
      // just redraws the menu.
      case 'F':
        if (FlirtsWithZelvina(player)) FlirtWithZelvina();
        else if (ToUpper(player.gender) == 'F') FlirtWithVelko();
        break;
      // A break would leave only the switch and show the sewers again.
      case 'R': return;
      default: break;  // "!" only redraws the screen
    }
  }
}
