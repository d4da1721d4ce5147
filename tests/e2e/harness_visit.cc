/*
 * Lays out a game directory before a door starts, then drives the running door by what its caller
 * would read on the screen. Waiting and playing share one path: the door's pending output is
 * stripped to visible text, a prompt is searched for there, and the match is mapped back to a raw
 * position so that the door's mark can move past it. The mark is the state carried from one call
 * to the next, so each wait begins where the last match ended. TerminalLink keeps its own count
 * over the whole output instead.
 */
#include "tests/e2e/harness_visit.h"

#include "records/le_fields.h"

#include <time.h>

#include <chrono>

namespace e2e {

namespace {

Player FreeRecord() {
  Player p{};
  p.slot_free = 1;
  return p;
}

struct RawMatch {
  bool found = false;
  size_t raw_end = 0;  // just past the match in the raw text
};

// The visible form of raw; raw_end[k] is the raw position after visible[k].
std::string Strip(std::string_view raw, std::vector<size_t>* raw_end) {
  std::string visible;
  for (size_t i = 0; i < raw.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(raw[i]);
    if (c == 0x1B) {
      // ESC [ parameters final byte, or ESC and one character.
      if (i + 1 < raw.size() && raw[i + 1] == '[') {
        // Leaves i on the final byte, which the loop's own step then passes. "\x1b[1;33mA" gives
        // "A" with raw_end 8. A sequence cut off at the end yields nothing yet; callers strip the
        // pending output afresh on each look, so it is whole once the rest arrives.
        i += 2;
        while (i < raw.size() && !(raw[i] >= 0x40 && raw[i] <= 0x7E)) ++i;
      } else {
        ++i;
      }
      continue;
    }
    if (c < 0x20 && c != '\r' && c != '\n') continue;
    visible.push_back(static_cast<char>(c));
    if (raw_end) raw_end->push_back(i + 1);
  }
  return visible;
}

// Finds text in the visible form of raw; reports where it ends in raw.
RawMatch FindVisible(std::string_view raw, std::string_view text) {
  std::vector<size_t> raw_end;
  std::string visible = Strip(raw, &raw_end);
  RawMatch m;
  // An empty text would match at 0 and make the index below wrap around.
  if (text.empty()) return m;
  size_t at = visible.find(text);
  if (at == std::string::npos) return m;
  m.found = true;
  // Colour sequences inside the match are passed over with it, while those after its last
  // character stay pending.
  m.raw_end = raw_end[at + text.size() - 1];
  return m;
}

// Moves the door's mark just past raw_end bytes of its pending output.
void MarkPast(Door& door, size_t raw_end) {
  std::string pending = door.Pending();
  door.WaitFor(std::string_view(pending).substr(0, raw_end), 0);
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void Today(int& day, int& month, int& year) {
  time_t now = time(nullptr);
  struct tm parts;
  localtime_r(&now, &parts);
  day = parts.tm_mday;
  month = parts.tm_mon + 1;
  year = parts.tm_year + 1900;
}

}  // namespace

void WritePlayers(GameDir& dir, const std::vector<std::pair<int, Player>>& slots) {
  // Record 0 always stays free, since only slots from 1 up are filled; when a slot is given twice
  // the last one wins.
  std::vector<Player> image(kPlayerRecords, FreeRecord());
  for (const auto& [slot, record] : slots)
    if (slot >= 1 && slot <= kPlayerSlots) image[slot] = record;
  dir.Write(kScoresFile, EncodeRecords(image, EncodePlayer));
}

std::vector<Player> ReadPlayers(const GameDir& dir) {
  std::string bytes = dir.Read(kScoresFile);
  return DecodeRecords(bytes, kPlayerRecordSize, DecodePlayer);
}

DoorOptions CallerOptions(const std::string& alias, const std::string& faketime) {
  DoorOptions options;
  options.alias = alias;
  options.faketime = faketime;
  return options;
}

Player KnownPlayer(const std::string& alias, const std::string& virus_name,
                   char gender, int day, int month, int year) {
  Player p{};
  std::string handle = alias;
  for (char& c : handle)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  p.handle.Set(handle);
  p.virus_name.Set(virus_name);
  p.gender = gender;
  p.size = p.max_size = 64;
  p.stealth_level = 1;
  p.battles_left = 15;
  p.attacks_left = 1;
  p.charm = 1;
  // Day 0 replaces all three values, so a month or year given with it is ignored.
  if (day == 0) Today(day, month, year);
  p.last_day = static_cast<uint16_t>(day);
  p.last_month = static_cast<uint16_t>(month);
  p.last_year = static_cast<uint16_t>(year);
  return p;
}

void WriteMaintStamp(GameDir& dir, int day, int month) {
  int year;
  if (day == 0) Today(day, month, year);
  dir.Write("maint.dat", std::to_string(day) + "\r\n" + std::to_string(month) + "\r\n");
}

std::string VisibleText(std::string_view raw) { return Strip(raw, nullptr); }

bool WaitForVisible(Door& door, std::string_view text, int timeout_ms) {
  int64_t deadline = NowMs() + ScaledMs(timeout_ms);
  for (;;) {
    RawMatch m = FindVisible(door.Pending(), text);
    if (m.found) {
      MarkPast(door, m.raw_end);
      return true;
    }
    if (NowMs() >= deadline) return false;
    // Read before the wait, so that if the door had already ended, the look after the wait covers
    // its last output.
    bool running = door.Running();
    door.AwaitOutput(30);
    if (!running) return FindVisible(door.Pending(), text).found &&
                         WaitForVisible(door, text, 0);
  }
}

bool PlayUntil(Door& door, std::string_view goal, const std::vector<Answer>& answers,
               const std::vector<std::string>& stop, int timeout_ms,
               const std::function<void(const Answer&)>& before_answer) {
  int64_t deadline = NowMs() + ScaledMs(timeout_ms);
  for (;;) {
    std::string pending = door.Pending();
    // Act on whatever shows first on the screen.
    size_t best_end = std::string::npos;
    const Answer* best = nullptr;
    bool goal_first = false, stop_first = false;
    auto consider = [&](std::string_view text, const Answer* answer, bool is_goal,
                        bool is_stop) {
      RawMatch m = FindVisible(pending, text);
      // Ends are compared, not starts, and strictly: on a tie the goal beats a stop text, and a
      // stop text beats an answer.
      if (m.found && m.raw_end < best_end) {
        best_end = m.raw_end;
        best = answer;
        goal_first = is_goal;
        stop_first = is_stop;
      }
    };
    consider(goal, nullptr, true, false);
    for (const std::string& s : stop) consider(s, nullptr, false, true);
    for (const Answer& a : answers) consider(a.when, &a, false, false);
    if (best_end != std::string::npos) {
      // The mark moves before the answer goes out, so the same showing of a prompt is not answered
      // twice.
      MarkPast(door, best_end);
      if (goal_first) return true;
      if (stop_first) return false;
      if (before_answer) before_answer(*best);
      door.Send(best->send);
      continue;
    }
    // The deadline covers the whole way to the goal, not each prompt. This last look seeks the
    // goal alone and answers nothing more.
    if (NowMs() >= deadline || !door.Running()) {
      door.Collect(30);
      if (FindVisible(door.Pending(), goal).found) return WaitForVisible(door, goal, 0);
      return false;
    }
    door.AwaitOutput(30);
  }
}

void TerminalLink::Sync() {
  door_.Collect(ScaledMs(20));
  std::string all = door_.Output();
  std::string answers;
  if (fed_ < all.size()) {
    answers = feed_(std::string_view(all).substr(fed_));
    fed_ = all.size();
  }
  if (!answers.empty()) door_.Send(answers);
}

void TerminalLink::Settle() {
  // Output still for two moments with the door asleep in its wait, or for
  // six however the door is (its state cannot always be read).
  size_t seen = std::string::npos;
  // The first pass never counts as quiet because seen starts at npos, so it takes at least three
  // Syncs with the door asleep, seven otherwise.
  for (int quiet = 0;;) {
    Sync();
    quiet = door_.Output().size() == seen ? quiet + 1 : 0;
    seen = door_.Output().size();
    if (quiet >= 6 || (quiet >= 2 && door_.Asleep())) return;
  }
}

std::vector<Answer> EntryAnswers() {
  return {
      {"[Press Any Key]", " "},
      {"esterday's News: ", "C"},
      {"End of message command: ", "N"},
  };
}

bool EnterAsNewVirus(Door& door, const std::string& name, char gender) {
  // The order of the list hardly matters, as PlayUntil answers whichever prompt ends first on the
  // screen.
  std::vector<Answer> answers = EntryAnswers();
  answers.push_back({"Do you want to become a virus? ", "Y"});
  answers.push_back({"Choose A Name for yourself: ", name + "\r"});
  answers.push_back({"What kind of Virus Are You?", std::string(1, gender)});
  return PlayUntil(door, kMainMenuPrompt, answers);
}

bool EnterAsKnownVirus(Door& door) {
  return PlayUntil(door, kMainMenuPrompt, EntryAnswers(),
                   {"Do you want to become a virus? "});
}

bool QuitFromMainMenu(Door& door) {
  door.Send("Q");
  if (!PlayUntil(door, "ZzZzZzZz", {{"[Press Any Key]", " "}})) return false;
  return door.WaitExit(10000) == 0;
}

}  // namespace e2e
