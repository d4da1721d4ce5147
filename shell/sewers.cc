// The sewers: the second menu, for growing, talking and trading.
#include "shell/sewers.h"

#include <vector>

#include "combat/growth.h"
#include "community/flirt.h"
#include "community/news.h"
#include "community/slime.h"
#include "community/spy.h"
#include "door/door.h"
#include "door/menu_table.h"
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

namespace {

// The row of the first entries, under the greeting.
constexpr int kFirstEntryRow = 12;

void Flirt() {
  if (FlirtsWithZelvina(player)) {
    FlirtWithZelvina();
  } else if (ToUpper(player.gender) == 'F') {
    FlirtWithVelko();
  }
}

void Redraw() {}  // the menu comes round again, and draws itself anew

// The sewers' keys: the column and order their entries stand in (rows 12
// on, from the top of each column), their labels and what they do. "!"
// has no entry: it only redraws the screen.
struct SewerKey {
  char key;
  int column;           // 0 left, 1 right; -1: no entry
  const char* label;
  void (*run)();
};
const SewerKey kSewerKeys[] = {
    {'A', 0, "Attempt Growth", TryToGrow},
    {'C', 0, "Converse w/ Slime", ShowSlimeBoard},
    {'D', 0, "Daily News", NewsPrompt},
    {'E', 0, "Exchange Protoplasm", ExchangeMenu},
    {'F', 0, "Flirt w/ Zelvina", Flirt},  // "Flirt w/ Velko" unless the virus is male
    {'M', 1, "Make Announcement", MakeAnnouncement},
    {'S', 1, "Spy on other Virii", SpyOnPlayer},
    {'T', 1, "Transfer Protoplasm", TransferPods},
    {'V', 1, "View your Stats", ShowStats},
    {'R', 1, "Return to Surface", nullptr},  // back to the main menu
    {'!', -1, nullptr, Redraw},
};

std::string LabelOf(const SewerKey& entry) {
  if (entry.key == 'F' && !FlirtsWithZelvina(player)) return "Flirt w/ Velko";
  return entry.label;
}

// The entries of one column, top down.
std::vector<const SewerKey*> Column(int column) {
  std::vector<const SewerKey*> entries;
  for (const SewerKey& entry : kSewerKeys) {
    if (entry.column == column) entries.push_back(&entry);
  }
  return entries;
}

}  // namespace

int SewersEntryRow(char key) {
  for (int column : {0, 1}) {
    std::vector<const SewerKey*> entries = Column(column);
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i]->key == key) return kFirstEntryRow + static_cast<int>(i);
    }
  }
  return 0;
}

void ShowSewersScreen() {
  const std::string rule = "|08" + std::string(79, '\xDF');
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
  WritePipedLine("|02\xB1\xB2|10|18\xB0|16|02\xB1 |14As you enter the sewer, you can");
  WritePipedLine("|02\xB2|10|18\xB1|16|02\xB0 |14hear oozing from other Virii growing.");
  WritePipedLine("|02\xB0 |15" + std::string(38, '\xC4'));
  std::vector<const SewerKey*> left = Column(0), right = Column(1);
  for (size_t i = 0; i < left.size() || i < right.size(); ++i) {
    std::string text_left = i < left.size() ? SewerEntry(left[i]->key, LabelOf(*left[i])) : "";
    std::string text_right = i < right.size() ? SewerEntry(right[i]->key, LabelOf(*right[i])) : "";
    WritePipedLine("   " + PadVisible(text_left, 36) + text_right);
  }
  WritePipedLine("|02 \xDC   \xDC\xDC  |10\xB0   |02\xDC      \xDC   |10\xB0\xB0  |02\xDC");
  WritePipedLine("|02\xDF\xDB\xDF |10\xB1\xB2\xB1 |02\xDF\xDB\xDF|10 \xB0 |02\xDF\xDB\xDF |10\xB1\xB0 |02\xDF\xDB\xDF");
  WritePipedLine(rule);
  WritePipedLine("|10\xFE|02\xFE|08\xFE |02[|10Sewers|02]");
  WritePiped("|02\xC4|10\xC4|02\xAF : |10");
}

void SewersMenu() {
  const std::string keys = MenuKeys(kSewerKeys);
  for (;;) {
    ShowSewersScreen();
    char key = HotKey(keys, true);
    BlankLines(1);
    TimedDelay(100);
    const SewerKey* entry = FindMenuEntry(kSewerKeys, key);
    if (entry->run == nullptr) return;
    entry->run();
  }
}
