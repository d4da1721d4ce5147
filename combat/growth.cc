#include "combat/growth.h"

#include <cerrno>
#include <string>

#include "combat/battle_rules.h"
#include "combat/level_file.h"
#include "community/news.h"
#include "door/door.h"
#include "door/game_text.h"
#include "door/sysop_log.h"
#include "records/game.h"
#include "records/player.h"

// Size to enter each level, the goal while at it, and its ordinal word.
const Goal goal_table[12] = {
    {64, "infect communications software, so nobody can download a virus scanner", "first"},
    {128, "infect Virus scanners, before they get you", "second"},
    {256, "capture common Virii and use them as slaves", "third"},
    {512, "infect Device drivers, and wreak havok on the system", "fourth"},
    {1024, "infect Web Browsers, so nobody can get to the internet from your machine", "fifth"},
    {2048, "conquer Boot Sector Virii and use them as slaves", "sixth"},
    {4096, "infect Games, and let everyone know about you", "seventh"},
    {10000, "infect Utility Programs", "eighth"},
    {100000, "conquer File Virii and use them as slaves", "ninth"},
    {1000000, "infect Word Processors and make life unproductive", "tenth"},
    {10000000, "infect BBS Software, and make life boring and dull", "eleventh"},
    {100000000, "infect Operating Systems, and leave nothing behind", "twelveth"},
};

static const Goal& GoalOf(int level) { return goal_table[level - 1]; }

void TryToGrow() {
  int level = player.stealth_level;
  if (level < 1 || level > 11) return;
  int next = level + 1;
  if (CanGrow(next)) {
    LevelUp(next);
  } else if (player.max_size < GoalOf(next).size) {
    ShowNotWorthy(next);
  }
}

bool CanGrow(int next_level) {
  if (GoalOf(next_level).size > player.max_size) return false;
  ClearScreen();
  if (player.riddle_today) {
    WritePipedLine("|04Sorry, Only one riddle a day!");
    PressAnyKey();
    return false;
  }
  return AskRiddle(next_level);
}

// The rise itself: stored with the player from the moment the answer is
// right, before the pauses that tell it.
static void GainLevel(int next_level) {
  player.attacks_left = AddToByte(player.attacks_left, 1);
  player.stealth_level = static_cast<uint8_t>(next_level);
  AddNewsEntry({"|15" + player.virus_name.Get() + " |05made it to level " +
                IntToStr(next_level) + " today|15!"});
  LogEvent("level gained: " + LogSafeText(player.virus_name.Get()) + " made it to level " + IntToStr(next_level));
}

// Whether a caller can type the answer at the riddle's prompt: at least
// one character, each of them one the line input takes.
static bool CanBeTyped(const std::string& answer) {
  return !answer.empty() &&
         answer.find_first_not_of(PrintableAscii()) == std::string::npos;
}

bool AskRiddle(int next_level) {
  // riddles.dat is the sysop's: without a riddle there is nothing to ask,
  // and the day's riddle is not used up.
  int count = CountRiddles();
  int error = count < 1 ? errno : 0;
  Riddle riddle;
  int drawn = count >= 1 ? Random(count) + 1 : 0;
  if (drawn != 0 && !ReadRiddle(drawn, riddle)) error = errno;
  // A riddle whose answer is empty would be passed by Enter alone, and one
  // holding a character the line input does not take could never be
  // passed: neither is asked.
  bool answerable = drawn != 0 && error == 0 && CanBeTyped(riddle.answer.Get());
  if (!answerable) {
    // One that is there but cannot be read (a directory, say) names why.
    if (error != 0 && error != ENOENT && error != EIO) {
      ReportBadGameFile(kRiddlesFile, GameTextUnreadableLine(kRiddlesFile, error));
    } else if (drawn != 0 && error == 0) {
      LogEvent("bad game file: riddles.dat riddle " + IntToStr(drawn) +
               " has an answer no caller can type");
    } else {
      LogEvent("bad game file: riddles.dat holds no riddle that can be read");
    }
    WritePipedLine("|04Zelvina has no riddles for you today|15. |04Tell your sysop|15!");
    PressAnyKey();
    return false;
  }
  ClearScreen();
  WritePipedLine("|02You have the brute strength to go up a level, but Zelvina wants to know");
  WritePipedLine("if you have the brains to go up a level. She wants you to answer a");
  WritePipedLine("riddle for her.|10");
  PressAnyKey();
  ClearScreen();
  SendLineRaw(riddle.question[0].Get());
  for (int i = 1; i < 10; ++i) {
    std::string line = riddle.question[i].Get();
    if (line.size() < 2) break;
    SendLineRaw(line);
  }
  BlankLines(1);
  WritePiped("|15 ");
  SendLineRaw(riddle.prompt_line.Get());
  WritePiped("|08>");
  std::string answer = riddle.answer.Get();
  // A visit may end at any key below (a hang-up, the time up) and is then
  // stored as it stands. So the riddle asked is the day's riddle until it
  // is answered right, and a right answer raises the level at once: a
  // hang-up neither buys another riddle nor loses a passed one.
  player.riddle_today = 1;
  std::string typed = LineInput(0, static_cast<int>(answer.size()), PrintableAscii(), "");
  bool correct = UpperCase(typed) == UpperCase(answer);
  if (correct) {
    player.riddle_today = 0;
    GainLevel(next_level);
  }
  PressAnyKey();
  WritePipedLine(correct ? "|10You Got it|15! |10Zelvina smiles upon thee|15!"
                         : "|04Sorry, That was not the correct answer. Go study, and try again "
                           "tommorrow.");
  PressAnyKey();
  return correct;
}

void LevelUp(int next_level) {
  WritePipedLine("|15YIPEE|07! |11You are worthy of growth!");
  WritePipedLine(std::string("Your Stealth will be increased to the ") + GoalOf(next_level).ordinal +
                 " level!");
  WritePipedLine("|03You new goal is to:");
  WritePipedLine(GoalOf(next_level).goal_text);
  PressAnyKey();
}

void ShowNotWorthy(int next_level) {
  ClearScreen();
  int64_t missing = int64_t{GoalOf(next_level).size} - player.max_size;
  WritePipedLine("|04Sorry, you are not worth of growth yet, you need " + IntToStr(missing) +
                 " bytes more.");
  WritePipedLine("|12Your current goal is to:");
  WritePipedLine(GoalOf(next_level - 1).goal_text);
  PressAnyKey();
}
