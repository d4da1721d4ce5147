/*
 * Plays the hidden quiz through the memory port: a test queues the keys a caller would type, runs
 * HiddenQuiz and checks the screen and the player's counters. The quiz asks two questions. A wrong
 * first answer ends it in silence; the right one leads to the second question, whose answer
 * decides the effect.
 */
#include "combat/quiz.h"

#include <gtest/gtest.h>

#include "tests/combat/combat_fixture.h"

namespace {

using combat_test::Visit;

class Quiz : public Visit {};

// The numbers in each case follow this order: hero turns {5, 1, 5, 5} into {6, 2, 6, 6}, one more
// of each.
struct Counters {
  int battles, attacks, pods, mutation;
};

TEST_F(Quiz, EachAnswerHasItsEffect) {
  struct Case {
    std::string answer;
    Counters before, after;
    const char* reply;
  } cases[] = {
      {"great", {5, 1, 5, 5}, {6, 1, 5, 5}, "Correct!"},
      {"UGLY", {5, 1, 5, 5}, {4, 1, 5, 5}, "WRONG!"},
      {"GeNiUs", {5, 1, 5, 5}, {5, 1, 5, 6}, "Flattery gets you everywhere!"},
      {"okay", {5, 1, 5, 5}, {5, 1, 6, 5}, "Ehhh.. Yeah.."},
      {"who", {5, 1, 5, 5}, {5, 1, 4, 5}, "DUHHHHH..."},
      {"nerd", {5, 1, 5, 5}, {5, 1, 5, 4}, "WRONG!"},
      {"hero", {5, 1, 5, 5}, {6, 2, 6, 6}, "JACKPOT!"},
      {"meh", {5, 1, 5, 5}, {5, 1, 5, 5},
       "Sorry, You guessed wrong, please try again tommorrow."},
      {" hero", {5, 1, 5, 5}, {5, 1, 5, 5}, "Sorry, You guessed wrong"},
      // Penalties stop at 0, rewards at the top of the counter.
      {"ugly", {0, 1, 0, 0}, {0, 1, 0, 0}, "WRONG!"},
      {"who", {0, 1, 0, 0}, {0, 1, 0, 0}, "DUHHHHH..."},
      {"nerd", {0, 1, 0, 0}, {0, 1, 0, 0}, "WRONG!"},
      {"hero", {255, 255, 65535, 255}, {255, 255, 65535, 255}, "JACKPOT!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ClearSent();
    // The limits in the last cases come from these widths: 65535 for pods, 255 for the other
    // three.
    player.battles_left = static_cast<uint8_t>(c.before.battles);
    player.attacks_left = static_cast<uint8_t>(c.before.attacks);
    player.pods = static_cast<uint16_t>(c.before.pods);
    player.mutation = static_cast<uint8_t>(c.before.mutation);
    // The first answer, the second answer, then one key for the closing pause.
    Keys("Zvof\r" + c.answer + "\r ");
    HiddenQuiz();
    // A key left over would mean that the quiz ended early or skipped its pause.
    EXPECT_EQ(port_.input_pos, port_.input.size());
    EXPECT_EQ(player.battles_left, c.after.battles);
    EXPECT_EQ(player.attacks_left, c.after.attacks);
    EXPECT_EQ(player.pods, c.after.pods);
    EXPECT_EQ(player.mutation, c.after.mutation);
    std::string screen = Screen();
    EXPECT_NE(screen.find("M????\r\nWhat does M stand for? Zvof\r\n"
                          "Jackpot! That is correct! One more question...\r\n"
                          "What do we think of Zvof? "),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find(c.reply), std::string::npos) << screen;
  }
}

TEST_F(Quiz, WrongFirstAnswerReturnsWithoutAWord) {
  Keys("zvo\r");
  HiddenQuiz();
  EXPECT_EQ(port_.input_pos, port_.input.size()) << "no pause after a wrong first answer";
  std::string screen = Screen();
  EXPECT_EQ(screen.find("Jackpot"), std::string::npos);
  // The echo of the answer and its line end, five characters, must be the last output.
  EXPECT_EQ(screen.substr(screen.size() - 5), "zvo\r\n");
}

TEST_F(Quiz, FirstAnswerTakesAtMostFiveCharacters) {
  Keys("zvofx\r");  // ZVOFX: one too many for the answer, so wrong
  HiddenQuiz();
  Keys("zvof\rokayyy\r ");  // the second takes six: OKAYYY is no answer
  HiddenQuiz();
  // A field of four characters would cut the second answer to OKAY, which has a reply of its own,
  // and this text would be missing.
  EXPECT_NE(Screen().find("Sorry, You guessed wrong"), std::string::npos);
}

}  // namespace
