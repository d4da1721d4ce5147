// Helpers for whole visits, shared by every end-to-end test: player files
// laid out before a start and read back after it, the visible text of the
// caller's screen, and the way from the title to the main menu prompt.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/player.h"
#include "tests/e2e/harness.h"

namespace e2e {

// The door options of a caller known by alias, on a clock started at
// faketime (real time when empty).
DoorOptions CallerOptions(const std::string& alias, const std::string& faketime = "");

// A scores.dat of 101 records with the given slots (1..100) filled and the
// rest free blank records.
void WritePlayers(GameDir& dir, const std::vector<std::pair<int, Player>>& slots);
// The records of scores.dat as stored, index = record number (0..100 for a
// whole file); empty when the file is missing. A partial last record is
// left out.
std::vector<Player> ReadPlayers(const GameDir& dir);

// An in-use record as a save leaves it: handle upper-cased, the starting
// values of a new virus, last visit dated today by the real clock (or the
// given date when day is not 0).
Player KnownPlayer(const std::string& alias, const std::string& virus_name,
                   char gender = 'M', int day = 0, int month = 0, int year = 0);
// maint.dat stamped with the given day and month (today by the real clock
// when 0), so that a visit runs no maintenance pass.
void WriteMaintStamp(GameDir& dir, int day = 0, int month = 0);

// The caller's screen as text: ANSI sequences and other control bytes
// other than CR and LF removed.
std::string VisibleText(std::string_view raw);
// Waits until the visible text after the mark contains text; moves the
// mark to the end of the match.
bool WaitForVisible(Door& door, std::string_view text, int timeout_ms = 5000);

// Plays on through prompts until goal shows: whenever the visible text of
// one of answers' first members appears, sends the second. Returns false on
// timeout, when the door ends first, or when a text of stop appears.
// before_answer, when given, is called before each answer goes (a test
// that looks at every screen looks there).
struct Answer {
  std::string when;
  std::string send;
};
bool PlayUntil(Door& door, std::string_view goal, const std::vector<Answer>& answers,
               const std::vector<std::string>& stop = {}, int timeout_ms = 15000,
               const std::function<void(const Answer&)>& before_answer = nullptr);

// Keeps a caller's terminal in step with the door: the door's new output
// goes to feed, which draws it and returns what the terminal answered; the
// answers go back to the door.
class TerminalLink {
 public:
  using Feed = std::function<std::string(std::string_view)>;
  TerminalLink(Door& door, Feed feed) : door_(door), feed_(std::move(feed)) {}
  // A moment's collecting (20 ms, scaled, so the quiet moment of Settle
  // grows with a slower build), then the new output handed over.
  void Sync();
  // Syncs until the output has been still for a moment and the door is
  // asleep (it waits for a key then), or still for longer where its state
  // cannot be read.
  void Settle();

 private:
  Door& door_;
  Feed feed_;
  size_t fed_ = 0;
};

// The usual answers on the way in: the key pauses, the news prompt
// (continue), waiting mail (next message).
std::vector<Answer> EntryAnswers();
// The visible text of the main menu's prompt.
inline constexpr char kMainMenuPrompt[] = "Choice: <";

// From the title through maintenance, the new-virus dialogue (name, then
// gender 'M' or 'F'), the news and the welcome mail to the main menu prompt.
bool EnterAsNewVirus(Door& door, const std::string& name, char gender = 'M');
// From the title through maintenance, login, the news and waiting mail to
// the main menu prompt; false when the game offers to create a virus.
bool EnterAsKnownVirus(Door& door);

// From the main menu prompt: Q, the top list's key pause and the farewell,
// up to the program's end; true when it ends with exit code 0.
bool QuitFromMainMenu(Door& door);

}  // namespace e2e
