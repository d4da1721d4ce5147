// The login and new players: the offer to become a virus, the name and
// gender screens, the welcome mail, the newcomer's news line, and the first
// stored record that takes the slot.
#include "shell/new_player.h"

#include "community/mail.h"
#include "community/news.h"
#include "door/door.h"
#include "door/game_settings.h"
#include "door/menu_table.h"
#include "door/sysop_log.h"
#include "platform/version.h"
#include "records/names.h"
#include "records/player.h"

void OpenPlayerFile() {
  if (CreateMissingPlayerFile()) NewsDayRollover();
  LoginResult found = LoginPlayer();
  if (found == LoginResult::kGameFull) RefuseFullGame();
  WritePipedLine("");
  if (found == LoginResult::kNewCaller) CreatePlayer();
}

// Row 10 of the welcome screen. The marks stand in columns 8-10 and 36-38;
// the name is typed from column 12.
static std::string NameFieldRow() {
  return "     |05\xB3 |08.|05:|13]" + std::string(25, ' ') + "[|05:|08. |05\xB3";
}

// Puts the name field back as it was drawn, so a refused name does not
// stay in it under the next try; a name longer than the field ran past its
// right edge, so the rest of the row is blanked too. After an empty name
// the message and the key prompt under the box go as well.
static void ClearNameField(bool message_shown) {
  MoveCursor(1, 10);
  WritePiped(NameFieldRow() + std::string(39, ' '));
  if (message_shown) {
    for (int row : {12, 13}) {
      MoveCursor(1, row);
      SendRaw(std::string(79, ' '));
    }
  }
}

void ShowWelcomeScreen() {
  ClearScreen();
  WritePipedLine("|08\xDC\xDC|05\xDC\xDC\xDC|13\xDC\xDC\xDC\xDC|05\xDC\xDC\xDC|08\xDC\xDC"
                 "  |08\xFE |05\xFE |13\xFE");
  WritePipedLine("|05\xDB|13\xB2|05\xB1|08\xB0 |08w|05e|13lcome .|05.|08.");
  WritePipedLine("|13\xDB    |08Z|05e|13lvina |08V|05e|13rsion |10" + std::string(kGameVersion) + " Linux");
  WritePipedLine("|08     a pond-grown door by the Zelvina crew|05, |08built for Linux boards");
  WritePipedLine("");
  WritePipedLine("|08\xDB");
  WritePipedLine("     |05\xDA" + std::string(33, '\xC4') + "\xBF");
  WritePipedLine("     |05\xB3 " + PadVisible("|15Choose A Name for yourself: ", 32) + "|05\xB3");
  WritePipedLine("     |05\xC3" + std::string(33, '\xC4') + "\xB4");
  WritePipedLine(NameFieldRow());
  WritePipedLine("     |05\xC0" + std::string(33, '\xC4') + "\xD9");
}

namespace {

// The gender box: the rows of its top edge and its first entry.
constexpr int kGenderTopRow = 11;
constexpr int kFirstGenderRow = kGenderTopRow + 3;

// The genders a new virus chooses from: the key, the entry in the box in
// this order, and the welcome mail the new virus finds.
struct GenderKey {
  char key;
  const char* label;  // after "K] "
  const char* mail_from;
  const char* mail_text;
};
const GenderKey kGenders[] = {
    {'M', "|14Male Virus |08- |07Impress Zelvina", "Zelvina", "I hope you make me proud!"},
    {'F', "|14Female Virus |08- |07Impress Us", "quillon", " you work it girl!"},
};

}  // namespace

int GenderEntryRow(char key) { return MenuEntryRow(kGenders, kFirstGenderRow, key); }

// A blank row under the entries, then the key's.
int GenderChoiceRow() { return kFirstGenderRow + ShownMenuEntries(kGenders) + 1; }

void ShowGenderBox() {
  // The box spans columns 37 to 76.
  auto row = [](int number, const std::string& inside) {
    MoveCursor(37, number);
    WritePiped("|05\xB3" + PadVisible(inside, 38) + "|16|05\xB3");
  };
  // Columns 37-40 of the top row hold the end of the name box's bottom
  // border, which closes the gender box's top-left corner.
  MoveCursor(41, kGenderTopRow);
  WritePiped("|05" + std::string(35, '\xC4') + "\xBF");
  row(kGenderTopRow + 1, "|21 |15What kind of Virus Are You?" + std::string(8, ' ') + "|16");
  row(kGenderTopRow + 2, "|05" + std::string(38, '\xC4'));
  for (const GenderKey& gender : kGenders) {
    row(GenderEntryRow(gender.key), " |13" + std::string(1, gender.key) + "|05] " + gender.label);
  }
  row(GenderChoiceRow() - 1, "");
  row(GenderChoiceRow(), " |08.|05:|13]   [|05:|08.");  // the key goes to column 43
  MoveCursor(37, GenderChoiceRow() + 1);
  WritePiped("|05\xC0" + std::string(38, '\xC4') + "\xD9");
}

namespace {

// A refusal that needs a word: under the name box, then a key pause.
void NameRefused(const std::string& message) {
  DropTypedAhead();
  WritePipedLine("");
  WritePipedLine(message);
  PressAnyKey();
}

// The name, typed in the welcome screen's field until the rules take it.
// Short names and the hostess's are asked again without a word.
std::string AskVirusName() {
  for (;;) {
    MoveCursor(12, 10);
    // Columns 12-34: the cursor after the last one stays inside the field.
    std::string name = FieldInput(40, TextCharacters(), 23);
    NameVerdict verdict = JudgeNameOnFile(name, "");
    bool message = true;
    if (name.empty()) {
      NameRefused("|13  Hey you did not enter a name.  Try again");
    } else if (verdict == NameVerdict::kScreenCode) {
      NameRefused("|13  Only colour codes in a name, please.  Try again");
    } else if (verdict == NameVerdict::kTaken) {
      NameRefused("|13  Another virus has that name.  Try again");
    } else {
      message = false;
    }
    if (verdict == NameVerdict::kAccepted) return name;
    ClearNameField(message);
  }
}

char AskGender() {
  ShowGenderBox();
  SetForeground(15);
  SetBackground(5);
  MoveCursor(43, GenderChoiceRow());
  char gender = HotKey(MenuKeys(kGenders), true);
  SetBackground(0);
  return gender;
}

}  // namespace

void GiveStartingValues() {
  player.size = 64;
  player.stealth_level = 1;
  player.battles_left = static_cast<uint8_t>(game_settings.battles_per_day);
  player.attacks_left = 1;
  player.charm = 1;
  player.files_infected = 0;
  player.pods = 0;
  player.team = 0;
  player.children = 0;
  player.mutation = 0;
  player.flirted_today = 0;
  player.dead = 0;
  player.riddle_today = 0;
  player.max_size = player.size;
}

void CreatePlayer() {
  player = BlankPlayer();
  ClearScreen();
  WritePipedLine("|13W|05elcome to |13Z|05elvina|15! |15" + std::string(kGameVersion) +
                 " |08<|10Linux version|08>");
  WritePipedLine("");
  WritePiped("|13Do you want to become a virus|15? ");
  if (!YesNo('Y')) {
    WritePipedLine("");
    WritePipedLine("|15That's fine I did not want to play with you either!!!");
    TimedDelay(500);
    LogVisitEnd("quit (did not become a virus)");
    DoorExit(0);
  }
  TimedDelay(400);
  ShowWelcomeScreen();

  std::string name;
  char gender = 'M';
  for (;;) {
    name = AskVirusName();
    gender = AskGender();
    player.virus_name.Set(name);
    player.gender = gender;
    GiveStartingValues();
    // The stored record is the whole new virus, dated today: a visit that
    // ends without a save (a crash), and a daily pass run on another node
    // during this first visit, find a virus with its starting values, not
    // one of no maximum size and no last visit (which the pass would
    // delete, and whose refill the save would add to the caller's own).
    // The name is judged again as the record is written: another node may
    // have taken it while this caller chose a gender.
    if (StoreNewPlayerRecord(StoredForm(player)) == NameVerdict::kAccepted) break;
    MoveCursor(1, 20);
    NameRefused("|13  Another virus took that name just now.  Try again");
    ShowWelcomeScreen();
  }

  if (const GenderKey* chosen = FindMenuEntry(kGenders, gender)) {
    SendMail(name, chosen->mail_from, "Welcome!", chosen->mail_text);
  }
  AddNewsEntry({"|13" + name + "|16|05 crawled out of the pond today|08!"});
  LogEvent("new virus: " + LogSafeText(name) + " of " + LogSafeText(caller.user_alias));

  MoveCursor(8, 12);
}
