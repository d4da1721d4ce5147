#include "combat/battle.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "combat/encounters.h"
#include "combat/level_file.h"
#include "combat/quiz.h"
#include "community/laugh.h"
#include "community/news.h"
#include "door/door.h"
#include "door/menu_table.h"
#include "door/sysop_log.h"
#include "platform/files.h"
#include "records/game.h"
#include "records/player_screens.h"

const char kMutationLine[] = "`!M`$U`#T`@A`0T`9I`!O`$N|15!";

void AddMutationNews(const Player& virus) {
  AddNewsEntry({"|15\xAE|12\xAE|04\xAE |15" + virus.virus_name.Get() +
                "|16 mutated today! |04\xAF|12\xAF|15\xAF"});
}

bool MutationRescue(Player& virus) {
  if (!RescueSucceeds(virus.mutation)) return false;
  WritePipedLine(kMutationLine);
  PressAnyKey();
  virus.size = virus.max_size;
  virus.mutation = AddToByte(virus.mutation, -1);
  return true;
}

void Escape() {
  WritePipedLine("|04You manage to escape|15... |04WUSS|15...");
  PressAnyKey();
}

bool EncounterRoll() {
  Encounter encounter = EncounterForDraw(Random(200) + 1);
  if (encounter == Encounter::kNone) return false;
  PressAnyKey();
  switch (encounter) {
    case Encounter::kProtoPod: FindProtoPod(); break;
    case Encounter::kMirabeth: FindMirabeth(); break;
    case Encounter::kVestor: MeetVestor(); break;
    case Encounter::kNone: break;
  }
  return true;
}

static std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

namespace {

// The battle's row of its first entry, under the drive and the count.
constexpr int kFirstEntryRow = 6;

void ScanForFiles(BattleTarget& target) {
  ClearScreen();
  if (player.battles_left != 0) {
    // Used as the fight begins, so a visit that ends in the middle of it
    // (a hang-up, the time up) stores the battle as used.
    player.battles_left = AddToByte(player.battles_left, -1);
    FightTarget(target);
  } else {
    WritePipedLine("|05Sorry, your all done for today!");
    PressAnyKey();
  }
}

void LaughFromMenu(BattleTarget&) {
  ClearScreen();
  Laugh();
}

// Once a day per virus: the flag is stored with the player, so a second
// visit of the same day finds the quiz closed too. It is set as the quiz
// opens: a visit that ends inside it (a hang-up at its last pause) stores
// the reward and the closed quiz together.
void OpenQuiz(BattleTarget&) {
  if (!player.quiz_today) {
    player.quiz_today = 1;
    HiddenQuiz();
  }
}

// The battle menu: its keys, their entries in the box in this order (a
// hidden key has no label) and what each does with the target on screen;
// R (no procedure) returns to the main menu.
struct BattleKey {
  char key;
  const char* label;  // after "K]"; nullptr: a hidden key
  void (*run)(BattleTarget& target);
};
const BattleKey kBattleKeys[] = {
    {'S', "can for files to infect!", ScanForFiles},
    {'L', "augh (Good for your health)", LaughFromMenu},
    {'V', "iew all your Stats", [](BattleTarget&) { ShowStats(); }},
    {'R', "eturn to the main menu", nullptr},
    {'M', nullptr, OpenQuiz},
};

}  // namespace

int BattleEntryRow(char key) { return MenuEntryRow(kBattleKeys, kFirstEntryRow, key); }

// Under the box's bottom edge and the choice box's top one.
int BattleChoiceRow() { return kFirstEntryRow + ShownMenuEntries(kBattleKeys) + 2; }

void ShowBattleScreen() {
  ClearScreen();
  // A hard drive being eaten from the left: platters above, menu in a box
  // below, the choice box placed so its brackets sit at column 22-24, row 12.
  WritePipedLine("|08 \xDC" + Repeat('\xDC', 46) + "\xDC");
  WritePipedLine("|08 \xDB|02\xB0\xB1\xB2|10\xDB\xDB |15S C A N N I N G   T H E   D R I V E |10\xDB\xDB|02\xB2\xB1\xB0|08\xDB");
  WritePipedLine("|08 \xDF" + Repeat('\xDF', 46) + "\xDF");
  // Two columns at least; a count of 100 or more is shown whole and
  // pushes the frame's edge one column out.
  std::string battles = IntToStr(player.battles_left);
  if (battles.size() < 2) battles += ' ';
  WritePipedLine("|02 \xDE\xDD |05You have |13" + battles + " |05Battles Left Today |02\xDE\xDD");
  WritePipedLine("|08 \xDA" + Repeat('\xC4', 38) + "\xBF");
  for (const BattleKey& entry : kBattleKeys) {
    if (entry.label == nullptr) continue;
    std::string text = "|13" + std::string(1, entry.key) + "|08]|05" + entry.label;
    WritePipedLine("|08 \xB3 " + PadVisible(text, 36) + " |08\xB3");
  }
  WritePipedLine("|08 \xC0" + Repeat('\xC4', 38) + "\xD9");
  WritePipedLine("|08      \xDA" + Repeat('\xC4', 18) + "\xBF");
  WritePipedLine("|08      \xB3 |15Y|07our |15C|07hoice|15: [ ] |08\xB3");
  WritePipedLine("|08      \xC0" + Repeat('\xC4', 18) + "\xD9");
  WritePipedLine("|13You Have |07" + PadVisible(IntToStr(player.size), 13));
  WritePipedLine("|13of |07" + PadVisible(IntToStr(player.max_size) + " |13bytes", 19));
  WritePipedLine("|02\xB0\xB1\xB2\xDB" + Repeat('\xDF', 40) + "\xDB\xB2\xB1\xB0");
  MoveCursor(23, BattleChoiceRow());
}

static void KillPlayer(const Target& target) {
  WritePipedLine("|04Sorry..... You've been killed.. Try again tommorrow..");
  WritePipedLine("|12You hear something.....");
  WritePipedLine("|08\"|07" + target.victory_line.Get() + "|08\"");
  AddNewsEntry({"|15\xAE|07\xAE|08\xAE |13" + player.virus_name.Get() + " |05was killed by |13" +
                target.name.Get() + "|05 today.|08\xAF|07\xAF|15\xAF"});
  LogEvent("death: " + LogSafeText(player.virus_name.Get()) + " killed by " + LogSafeText(target.name.Get()));
  player.dead = 1;
  StorePlayer();  // a death is stored when it happens: no free retry
  PressAnyKey();
}

static void TargetOverwhelmed(const Target& target) {
  WritePipedLine("|13CONGRATULATIONS! You overwhelmed it!");
  WritePipedLine("|05You hear something.....");
  WritePipedLine("|08\"|07" + target.defeat_line.Get() + "|08\"");
  player.max_size = AddBytes(player.max_size, target.reward_bytes);
  player.size = AddBytes(player.size, target.reward_bytes);
  player.files_infected = AddBytes(player.files_infected, 1);
  PressAnyKey();
  EncounterRoll();
}

void ExchangeOfBlows(const Exchange& e) {
  int32_t k = Random(10);
  BlankLines(1);
  switch (BlowForDraw(k)) {
    case Blow::kTargetMisses:
      WritePipedLine("|15" + e.opponent + "|07 attempts to purge you without success");
      break;
    case Blow::kPlayerMisses:
      WritePipedLine("|07You attempt to enhance the program with yourself, but make no progress.");
      break;
    case Blow::kTargetStrikes: {
      int32_t d = e.opponent_damage();
      WritePipedLine("|15" + e.opponent + "|07 succesfully purges |15" + IntToStr(d) +
                     "|07 bytes of you.");
      player.size = SubtractBytes(player.size, d);
      if (player.size < 1) {
        if (MutationRescue(player)) {
          AddMutationNews(player);
        } else {
          e.player_down();
        }
      }
      break;
    }
    case Blow::kPlayerStrikes: {
      int32_t d = e.player_damage();
      WritePipedLine("|07You successfully enhance |15" + IntToStr(d) + "|07 bytes of |15" +
                     e.opponent + "|07.");
      *e.opponent_bytes = SubtractBytes(*e.opponent_bytes, d);
      if (*e.opponent_bytes < 1) e.opponent_down();
      break;
    }
  }
}

void ExchangeBlows(BattleTarget& target) {
  ExchangeOfBlows({target.file.name.Get(), &target.file.bytes,
                   [&] { return TargetDamage(target.file.bytes, target.big); },
                   [] { return PlayerDamage(player.max_size); },
                   [&] { KillPlayer(target.file); }, [&] { TargetOverwhelmed(target.file); }});
}

bool FightRound(const FightMenu& menu, int32_t opponent_bytes,
                const std::function<void()>& exchange) {
  // The fight's keys in the order of their lines, and what each does;
  // Enter (no line) strikes too.
  enum class Move { kStrike, kStats, kAbandon };
  struct FightKey {
    char key;
    const char* label;  // nullptr: a key with no line
    Move move;
  };
  const FightKey keys[] = {
      {menu.strike_key, menu.strike_line, Move::kStrike},
      {'V', "|15V|08>|07iew your stats", Move::kStats},
      {'A',
       AbandonLineRed(player.size, player.stealth_level) ? menu.abandon_red : menu.abandon_white,
       Move::kAbandon},
      {'\r', nullptr, Move::kStrike},
  };
  WritePipedLine(menu.heading);
  BlankLines(1);
  for (const FightKey& entry : keys) {
    if (entry.label != nullptr) WritePipedLine(entry.label);
  }
  BlankLines(1);
  WritePipedLine("|05You have |13" + IntToStr(player.size) + " |05bytes of |13" +
                 IntToStr(player.max_size) + " |05left.");
  WritePipedLine("|05It has |13" + IntToStr(opponent_bytes) + "|05 bytes left.");
  BlankLines(1);
  WritePiped("|12Your Choice|15: |07");
  const FightKey* entry = FindMenuEntry(keys, HotKey(MenuKeys(keys), true));
  switch (entry->move) {
    case Move::kStats:
      // The stats on their own screen; the fight is drawn again on a clear
      // one after them.
      ShowStats();
      ClearScreen();
      break;
    case Move::kAbandon:
      Escape();
      return false;
    case Move::kStrike:
      exchange();
      break;
  }
  return true;
}

void FightTarget(BattleTarget& target) {
  if (EncounterRoll()) return;
  const FightMenu menu{"|05You are currently infecting|15: |13" + target.file.name.Get(), 'I',
                       "|15I|08)|07nfect this file!", "|12A|08>|04bandon this file",
                       "|15A|08>|07bandon this file"};
  do {
    if (!FightRound(menu, target.file.bytes, [&] { ExchangeBlows(target); })) return;
  } while (target.file.bytes > 0 && player.size > 0);
}

// The level whose file the virus fights. A record cut short before its first
// save holds level 0 until the next maintenance; it fights at level 1
// rather than end the visit over a level file that cannot exist.
static int TargetLevel() {
  return std::clamp<int>(player.stealth_level, 1, kStealthLevels);
}

// Draws one of the count records of the level file as the target. The
// level files are the sysop's: a missing one, or one cut short since it was
// counted, ends the visit with the fatal I/O error report naming it.
static BattleTarget DrawTarget(int32_t count) {
  int level = TargetLevel();
  BattleTarget target;
  if (!ReadTarget(level, Random(count) + 1, target.file)) {
    FatalIoError(errno != 0 ? errno : EIO, LevelFileName(level));
  }
  target.big = IsBigTarget(player.max_size, target.file.bytes);
  return target;
}

void BattleMenu() {
  int level = TargetLevel();
  int32_t count = CountTargets(level);
  if (count < 0) FatalIoError(errno != 0 ? errno : ENOENT, LevelFileName(level));
  if (count == 0) {
    LogEvent("bad game file: " + LevelFileName(level) + " holds no target");
    ClearScreen();
    WritePipedLine("|04There are no files to infect at this level yet|15. |04Tell your sysop|15!");
    PressAnyKey();
    return;
  }
  const std::string keys = MenuKeys(kBattleKeys);
  while (!player.dead) {
    ClearScreen();
    BattleTarget target = DrawTarget(count);
    ShowBattleScreen();
    char key = HotKey(keys, true);
    const BattleKey* entry = FindMenuEntry(kBattleKeys, key);
    if (entry->run == nullptr) return;
    entry->run(target);
  }
}
