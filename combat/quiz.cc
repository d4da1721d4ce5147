/*
 * Asks two typed questions and lets the second answer move four of the player's counters. A wrong
 * first answer returns at once, without a reply or pause. An answer missing from the table changes
 * nothing and gets the default reply. Input is upper-cased before comparing, so the table's words
 * must be in capitals.
 */
#include "combat/quiz.h"

#include <string>

#include "combat/battle_rules.h"
#include "door/door.h"
#include "records/player.h"

namespace {

// The second question's answers, compared in this order; each changes
// the player's counters by the amounts given (stopping at 0 and at the top
// of each counter's width).
struct QuizAnswer {
  const char* word;
  int battles, attacks, pods, mutation;
  const char* reply;
};

const QuizAnswer kAnswers[] = {
    {"GREAT", 1, 0, 0, 0, "|02Correct|15!"},
    {"UGLY", -1, 0, 0, 0, "|04WRONG|15!"},
    {"GENIUS", 0, 0, 0, 1, "|11Flattery gets you everywhere|15! |11You feel yourself mutate|15."},
    {"OKAY", 0, 0, 1, 0, "|03Ehhh.. Yeah.."},
    {"WHO", 0, 0, -1, 0, "|04DUHHHHH..."},
    {"NERD", 0, 0, 0, -1, "|05WRONG|15!"},
    {"HERO", 1, 1, 1, 1, "JACKPOT!"},
};

}  // namespace

void HiddenQuiz() {
  ClearScreen();
  WritePipedLine("|15M|14????");
  WritePiped("|12What does |15M |12stand for|10? ");
  if (UpperCase(LineInput(0, 5, PrintableAscii(), "")) != "ZVOF") return;
  WritePipedLine("|13Jackpot! That is correct! One more question...");
  WritePiped("|12What do we think of Zvof|10? ");
  std::string answer = UpperCase(LineInput(0, 6, PrintableAscii(), ""));
  const char* reply = "|09Sorry|15,|09 You guessed wrong|15,|09 please try again tommorrow|15.";
  for (const QuizAnswer& a : kAnswers) {
    if (answer != a.word) continue;
    // A change of 0 leaves a counter alone, so every row can go through the same four sums: WHO
    // only takes 1 from pods, HERO adds 1 to all four.
    player.battles_left = AddToByte(player.battles_left, a.battles);
    player.attacks_left = AddToByte(player.attacks_left, a.attacks);
    player.pods = AddToWord(player.pods, a.pods);
    player.mutation = AddToByte(player.mutation, a.mutation);
    reply = a.reply;
    break;
  }
  WritePipedLine(reply);
  PressAnyKey();
}
