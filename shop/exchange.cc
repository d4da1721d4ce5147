/*
 * Runs a menu loop that redraws the price list, reads one key and calls the purchase that key has
 * in a table, until a key without a purchase ends it. The purchases spend pods straight from the
 * shared player record, and each checks the balance before it takes anything. Four of them share
 * one routine, which leaves the arithmetic to a decision function that touches neither screen nor
 * player. The same table feeds the price list, the accepted keys and the dispatch, so the three
 * stay in step.
 */
#include "shop/exchange.h"

#include "door/door.h"
#include "door/menu_table.h"
#include "records/names.h"
#include "records/player.h"

namespace {

// The four purchases that raise a byte counter differ only in these.
struct CounterItem {
  int price;
  const char* refusal;
  const char* offer;
  const char* result_ending;
};

// counter refers to a field of player, so the purchase shows there at once. The balance is tested
// against the price of one item before the question is asked.
void BuyCounter(const CounterItem& item, uint8_t& counter) {
  if (player.pods < item.price) {
    ClearScreen();
    WritePipedLine(item.refusal);
    PressAnyKey();
    return;
  }
  ClearScreen();
  WritePipedLine("|05You have |13" + IntToStr(player.pods) + item.offer);
  WritePiped("|05How many would you like to buy|13? |15");
  // The minus sign can be typed, so a negative count does reach DecideCount, which answers it with
  // kTooMany.
  std::string typed = LineInput(0, 5, "1234567890-", "");
  CountDecision decision =
      DecideCount(StrToInt(typed), item.price, player.pods, counter);
  switch (decision.verdict) {
    case CountVerdict::kNothing:
      return;
    case CountVerdict::kTooMany:
      WritePipedLine("|04Read carefully, you don't have that many!");
      PressAnyKey();
      return;
    case CountVerdict::kFull:
      WritePipedLine("|04You can't hold any more of that|15!");
      PressAnyKey();
      return;
    case CountVerdict::kBuy:
      break;
  }
  // Neither line can wrap: kBuy guarantees that cost is at most the pods held and count at most
  // 255 minus the counter.
  player.pods -= decision.cost;
  counter += decision.count;
  WritePipedLine("|07You now have |15" + IntToStr(counter) +
                 item.result_ending);
  PressAnyKey();
}

const char kOnePodRefusal[] = "|04You need at least one ProtoPlasm Pod|15!";

}  // namespace

CountDecision DecideCount(int32_t typed, int price, uint16_t pods,
                          uint8_t counter) {
  if (typed == 0) return {CountVerdict::kNothing, 0, 0};
  if (typed < 0 || typed > 255) return {CountVerdict::kTooMany, 0, 0};
  int room = 255 - counter;
  if (room == 0) return {CountVerdict::kFull, 0, 0};
  // The cut comes before the price, so only what fits has to be affordable. With the counter at
  // 250, 20 typed, price 2 and 12 pods, room is 5, count 5 and cost 10: a purchase, though 20
  // items would have cost 40.
  int count = typed < room ? typed : room;
  int cost = count * price;
  if (cost > pods) return {CountVerdict::kTooMany, 0, 0};
  return {CountVerdict::kBuy, count, cost};
}

namespace {

// The exchange's keys: their entries in the price list (down the left
// column, then the right one, three to a column) and what each buys. Q and
// R (no entry, no procedure) leave.
struct ExchangeKey {
  char key;
  const char* label;  // after "K] "; nullptr: not listed
  void (*run)();
};
// The first six rows must be the listed ones, in this order, because ExchangePriceList picks them
// by index. The left labels are padded to 27 visible columns to line up the right column. In
// "|101PP" the colour code is "|10" and the text "1PP".
const ExchangeKey kExchangeKeys[] = {
    {'1', "Poster Of Zelvina  |101PP     ", BuyPoster},
    {'2', "Extra Charm    |101PP Each    ", BuyCharm},
    {'3', "Extra Battles  |101PP Each    ", BuyBattles},
    {'4', "Extra Mutation  |102PP Each", BuyMutation},
    {'5', "Change Name  |103PP", ChangeName},
    {'6', "Extra Attacks    |101PP Each", BuyAttacks},
    {'Q', nullptr, nullptr},
    {'R', nullptr, nullptr},
};
constexpr size_t kListRows = 3;

std::string ListEntry(const ExchangeKey& item) {
  return "|15" + std::string(1, item.key) + "|08] |07" + item.label;
}

}  // namespace

std::vector<std::string> ExchangePriceList() {
  std::vector<std::string> rows;
  for (size_t i = 0; i < kListRows; ++i) {
    // Entry i stands beside entry i + 3, so the first row pairs keys 1 and 4.
    rows.push_back("              " + ListEntry(kExchangeKeys[i]) +
                   ListEntry(kExchangeKeys[i + kListRows]));
  }
  return rows;
}

void ShowExchangeScreen() {
  ClearScreen();
  std::vector<std::string> lines = ExchangeScreenLines();
  // The blank row and the rule on top are there to scroll away under the
  // prompt on 25 rows; a 24-row screen is drawn without them, so that
  // nothing of the picture scrolls away.
  int rows = CallerScreenRows();
  // Dropping two of the 25 lines leaves 23, with the prompt on row 24. A height of 0 keeps the
  // full picture.
  if (rows > 0 && rows < 25) lines.erase(lines.begin(), lines.begin() + 2);
  for (const std::string& line : lines) WritePipedLine(line);
  WritePiped("|14Your Choice|15: |02");
}

void ExchangeMenu() {
  const std::string keys = MenuKeys(kExchangeKeys);
  for (;;) {
    ShowExchangeScreen();
    char key = HotKey(keys, true);
    BlankLines(1);
    const ExchangeKey* item = FindMenuEntry(kExchangeKeys, key);
    if (item->run == nullptr) return;
    item->run();
  }
}

void BuyPoster() {
  ClearScreen();
  // This test also keeps the subtraction below from going under zero.
  if (player.pods == 0) {
    WritePipedLine("|04You need at least one protoplasm pod|15!");
    PressAnyKey();
    return;
  }
  player.pods -= 1;
  for (const std::string& line : HostessPosterLines()) WritePipedLine(line);
  PressAnyKey();
}

void BuyCharm() {
  BuyCounter({1, kOnePodRefusal,
              "|05 protoplasm pods, and charm costs |131 PP|05 each|13.",
              " |07charm|15."},
             player.charm);
}

void BuyBattles() {
  BuyCounter({1, kOnePodRefusal,
              "|05 protoplasm pods, and extra battles are |131 PP|05 each|13.",
              "|07 battles left|15."},
             player.battles_left);
}

void BuyAttacks() {
  BuyCounter({1, kOnePodRefusal,
              "|05 protoplasm pods, and extra attacks are |131 PP|05 each|13.",
              "|07 attacks left|15."},
             player.attacks_left);
}

void BuyMutation() {
  // At two pods each, 5 pods buy at most 2: typing 3 costs 6 and is refused, not cut down to what
  // the pods allow.
  BuyCounter({2, "|04You need at least two ProtoPlasm Pods|15!",
              "|05 protoplasm pods, and extra mutation is |132 PP|05 each|13.",
              "|07 mutation|15."},
             player.mutation);
}

void ChangeName() {
  ClearScreen();
  if (player.pods < 3) {
    WritePipedLine("|04You need 3 protoplasm pods to change your name!");
    PressAnyKey();
    return;
  }
  WritePiped("|05Would you like to change your name|15? |13");
  if (!YesNo('N')) return;
  player.pods -= 3;  // paid now: there is no way back from here
  WritePipedLine("|15Here's a free tip, You can use color codes in your name!");
  for (;;) {
    WritePiped("|07I want my new name to be|08: ");
    std::string typed = LineInput(0, kMaxVirusNameLength, TextCharacters(), "");
    NameVerdict verdict = JudgeNameOnFile(typed, CallerHandle());
    if (verdict == NameVerdict::kAccepted) {
      WritePipedLine("|07Your new name is|08: |15" + typed + "|16");
      WritePiped("|05Is this ok|15? |13");
      // A no asks for another name without a second charge, since payment was taken before the
      // loop.
      if (!YesNo('Y')) continue;
      // Stored at once, so no other virus can take the name meanwhile.
      verdict = ChangeStoredName(typed);
    }
    if (verdict != NameVerdict::kAccepted) DropTypedAhead();
    if (verdict == NameVerdict::kScreenCode) {
      WritePipedLine("|04Colour codes only in a name, please|15!");
    } else if (verdict == NameVerdict::kTaken) {
      WritePipedLine("|04Another virus already goes by that name|15!");
    }
    // A refusal without a message of its own simply brings the prompt back.
    if (verdict == NameVerdict::kAccepted) break;
  }
  WritePipedLine("|07Ok|15,|07 Changed|15.");
  PressAnyKey();
}
