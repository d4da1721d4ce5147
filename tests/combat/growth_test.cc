/*
 * Plays scripted visits through TryToGrow and AskRiddle and checks what each leaves behind: the
 * stealth level, the day's riddle flag, the attacks, the screen and the news. A test sets the
 * player's numbers, queues keys on the memory port and, where a riddle is to be drawn, installs a
 * Script before the call, because both are read while it runs. The player, the port and the
 * generator hook are shared state, so the tests that loop reset the fields they depend on before
 * each pass.
 */
#include "combat/growth.h"

#include <gtest/gtest.h>

#include "tests/combat/combat_fixture.h"

namespace {

using combat_test::MakeRiddle;
using combat_test::Visit;
using combat_test::WriteRiddles;
using scripted::Script;

// A level 1 virus standing exactly at the 128 bytes that level 2 asks for, with one riddle on file
// whose answer is cat. A test then changes just the value it is about.
class Growth : public Visit {
 protected:
  void SetUp() override {
    // This must come first: it replaces the whole player, so sizes set before it would be lost.
    Visit::SetUp();
    player.max_size = 128;
    player.size = 5;  // hurt: growth looks at the maximum size
    // The empty second line ends the question when it is shown, so the third line serves to prove
    // that the display stops there.
    WriteRiddles({MakeRiddle({"What purrs and has nine lives?", "", "Never shown"},
                             "Name the animal:", "cat")});
  }
};

// Each level is reached at its size and not a byte below, and its rise is
// told with its own ordinal: the size table seen through growth itself.
TEST_F(Growth, EachLevelIsReachedAtItsSizeAndNotAByteBelow) {
  struct Case {
    int next_level;
    int32_t size;
    const char* ordinal;
  } cases[] = {
      {2, 128, "second"},        {3, 256, "third"},          {4, 512, "fourth"},
      {5, 1024, "fifth"},        {6, 2048, "sixth"},         {7, 4096, "seventh"},
      {8, 10000, "eighth"},      {9, 100000, "ninth"},       {10, 1000000, "tenth"},
      {11, 10000000, "eleventh"}, {12, 100000000, "twelveth"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.next_level);
    // Set from the table rather than carried over, so a row that fails does not shift the level
    // the next rows start from.
    player.stealth_level = static_cast<uint8_t>(c.next_level - 1);
    player.riddle_today = 0;
    // One byte short makes the shortage in the message exactly 1 for every row, for example 128 -
    // 127 at level 2.
    player.max_size = c.size - 1;
    ClearSent();
    Keys(" ");
    TryToGrow();
    EXPECT_NE(Screen().find("you need 1 bytes more."), std::string::npos) << Screen();
    EXPECT_EQ(Screen().find("What purrs"), std::string::npos) << "no riddle below the size";
    EXPECT_EQ(player.stealth_level, c.next_level - 1);

    player.max_size = c.size;
    ClearSent();
    // Draw 0 picks record 1, the first after record zero. Being local to the pass, the script is
    // installed afresh for each level and taken out at its end.
    Script script({0});
    Keys(" cat\r   ");
    TryToGrow();
    EXPECT_EQ(player.stealth_level, c.next_level);
    EXPECT_NE(Screen().find(std::string("Your Stealth will be increased to the ") + c.ordinal +
                            " level!\r\n"),
              std::string::npos)
        << Screen();
  }
  // The screen was last cleared before the final rise, so it still holds the level 12 text with
  // that level's goal.
  EXPECT_NE(Screen().find("You new goal is to:\r\n"
                          "infect Operating Systems, and leave nothing behind\r\n"),
            std::string::npos)
      << Screen();
}

TEST_F(Growth, RightAnswerInAnotherCaseRaisesTheLevel) {
  Script script({0});
  // Starting from 0 shows that the rise itself grants the one attack found below.
  player.attacks_left = 0;
  Keys(" CAT\r   ");
  TryToGrow();
  // All queued keys were read: one before the riddle, the answer with its Enter, and three after
  // it.
  EXPECT_EQ(port_.input_pos, port_.input.size());
  EXPECT_EQ(player.stealth_level, 2);
  EXPECT_EQ(player.attacks_left, 1);
  // A right answer leaves the day's riddle unused, which is what lets a virus rise twice in one
  // day.
  EXPECT_FALSE(player.riddle_today);
  std::string screen = Screen();
  EXPECT_NE(screen.find("riddle for her.\r\n"), std::string::npos);
  EXPECT_NE(screen.find("What purrs and has nine lives?\r\n\r\n Name the animal:\r\n>CAT\r\n"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("Never shown"), std::string::npos) << "an empty line ends the question";
  EXPECT_NE(screen.find("You Got it! Zelvina smiles upon thee!\r\n"), std::string::npos);
  EXPECT_NE(screen.find("YIPEE! You are worthy of growth!\r\n"
                        "Your Stealth will be increased to the second level!\r\n"
                        "You new goal is to:\r\n"
                        "infect Virus scanners, before they get you\r\n"),
            std::string::npos)
      << screen;
  EXPECT_EQ(News(), "|15Gnasher |05made it to level 2 today|15!\r\n\r\n");
}

TEST_F(Growth, WrongAnswerBlocksTheRestOfTheDay) {
  Script script({0});
  Keys(" dog\r  ");
  TryToGrow();
  EXPECT_EQ(player.stealth_level, 1);
  EXPECT_TRUE(player.riddle_today);
  EXPECT_NE(Screen().find("Sorry, That was not the correct answer. Go study, and try again "
                          "tommorrow."),
            std::string::npos);
  EXPECT_EQ(Screen().find("not worth of growth"), std::string::npos);
  // The second try starts on a clean screen, with the level and size still good enough to grow, so
  // the riddle flag alone can turn it away.
  ClearSent();
  Keys(" ");
  TryToGrow();
  // Searching backwards from position 0 can match at the very start only, so the refusal must be
  // the first thing shown.
  EXPECT_EQ(Screen().rfind("Sorry, Only one riddle a day!\r\n", 0), 0u) << Screen();
  EXPECT_EQ(player.stealth_level, 1);
  EXPECT_EQ(News(), "");
}

// Input stops at the length of the answer, three characters here: "cats" is taken as "cat" and
// passes, while " cat" is taken as " ca" and fails.
TEST_F(Growth, AnswerIsTakenAsTypedUpToItsLength) {
  struct Case {
    const char* keys;
    bool right;
  } cases[] = {{"cats\r", true},  // the fourth letter is not taken
               {" cat\r", false},  // a leading blank counts
               {"ca\r", false},
               {"cA\r", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // A wrong answer in one row must not weigh on the next.
    player.riddle_today = 0;
    Script script({0});
    Keys(std::string(" ") + c.keys + "  ");
    EXPECT_EQ(AskRiddle(2), c.right) << Screen();
  }
}

TEST_F(Growth, TooSmallIsToldTheBytesMissing) {
  player.max_size = 127;
  Keys(" ");
  TryToGrow();
  EXPECT_NE(Screen().find("Sorry, you are not worth of growth yet, you need 1 bytes more.\r\n"
                          "Your current goal is to:\r\n"
                          "infect communications software, so nobody can download a virus "
                          "scanner\r\n"),
            std::string::npos)
      << Screen();
  EXPECT_EQ(player.stealth_level, 1);
}

TEST_F(Growth, RisenVirusMayRiseAgainTheSameDay) {
  // 300 passes the 256 bytes of level 3 but not the 512 of level 4, so two rises are possible,
  // from 1 to 2 and from 2 to 3. Each one takes its own draw and its own answer.
  player.max_size = 300;
  Script script({0, 0});
  Keys(" cat\r   " " cat\r   ");
  TryToGrow();
  TryToGrow();
  EXPECT_EQ(player.stealth_level, 3);
  EXPECT_EQ(player.attacks_left, 3);
}

TEST_F(Growth, TopLevelDoesNothing) {
  player.stealth_level = 12;
  // Larger than every size in the level table, so a lack of bytes cannot be what stops the growth.
  // No keys are queued, as nothing is shown that would wait for one.
  player.max_size = 2000000000;
  TryToGrow();
  EXPECT_EQ(port_.Sent(), "");
  player.stealth_level = 0;  // a damaged record
  TryToGrow();
  EXPECT_EQ(port_.Sent(), "");
}

TEST_F(Growth, NoRiddlesLeavesTheDaysRiddleUnused) {
  std::remove(kRiddlesFile);
  Keys(" ");
  TryToGrow();
  EXPECT_NE(Screen().find("Zelvina has no riddles for you today"), std::string::npos);
  EXPECT_FALSE(player.riddle_today);
  EXPECT_EQ(player.stealth_level, 1);
  // A file with record zero alone counts as having no riddles, the same as a missing file.
  WriteRiddles({});
  Keys(" ");
  EXPECT_FALSE(AskRiddle(2));
}

// A damaged riddles.dat may hold a riddle with no answer, which Enter
// alone would pass, or one whose answer the line input cannot take: such
// a riddle is not asked, and the day's riddle stays unused.
TEST_F(Growth, RiddleWithAnAnswerNoCallerCanTypeIsNotAsked) {
  // The three answers are an empty one, one holding a control byte and one holding a byte above
  // 0x7F.
  for (const std::string& answer : {std::string(), std::string("c\x01t"), std::string("caf\x82")}) {
    SCOPED_TRACE(testing::Message() << "answer of " << answer.size() << " bytes");
    WriteRiddles({MakeRiddle({"Broken?"}, "p", answer)});
    player.stealth_level = 1;
    player.riddle_today = 0;
    ClearSent();
    // The Enter among these keys would pass the empty answer if that riddle were asked, and the
    // level check below would then fail.
    Keys(" \r   ");
    TryToGrow();
    EXPECT_EQ(player.stealth_level, 1);
    EXPECT_FALSE(player.riddle_today);
    EXPECT_EQ(Screen().find("Broken?"), std::string::npos) << Screen();
    EXPECT_NE(Screen().find("Zelvina has no riddles for you today"), std::string::npos);
  }
}

TEST_F(Growth, RiddleIsDrawnFromAllRecordsAfterTheFirst) {
  WriteRiddles({MakeRiddle({"One?"}, "p", "a"), MakeRiddle({"Two?"}, "p", "b"),
                MakeRiddle({"Three?"}, "p", "c")});
  // The draw counts from 0 and records from 1 after record zero, so draw 2 reads record 3,
  // "Three?".
  Script script({2});
  Keys(" c\r  ");
  EXPECT_TRUE(AskRiddle(2));
  // The range asked for is the number of riddles without record zero: Random(3) gives 0 to 2,
  // which reaches records 1 to 3.
  EXPECT_EQ(scripted::asked[0], 3);
  EXPECT_NE(Screen().find("Three?"), std::string::npos);
}

}  // namespace
