/*
 * Checks which names a new virus may carry. JudgeNameText looks at the text alone, while
 * JudgeVirusName also compares it with the names in a score image, leaving out the player's own
 * record. The tests work on values in memory and use only the static record builder of the game
 * directory fixture, so they need no directory.
 */
#include <gtest/gtest.h>

#include "records/names.h"
#include "tests/records/game_dir_fixture.h"

namespace {

using V = NameVerdict;

// The minimum of three counts visible characters: "|10Bo" is five bytes long but shows two, so it
// is too short. The reserved name is likewise recognised through colour codes and in any case.
TEST(NameRules, TextOfANewName) {
  struct Case {
    std::string name;
    NameVerdict verdict;
  };
  const Case cases[] = {
      {"Bob", V::kAccepted},
      {"abc", V::kAccepted},
      {"Zelvina2", V::kAccepted},
      {"|05a|06b|07c", V::kAccepted},
      {"|01|02|03|04|05|06|07|08|09|10|11|12Abc", V::kAccepted},  // 39 characters, 3 visible
      {"|16|23Back|00ground", V::kAccepted},
      {"`4Tick`%ed", V::kAccepted},
      {"", V::kTooShort},
      {"  ", V::kTooShort},
      {"ab", V::kTooShort},
      {"|10Bo", V::kTooShort},
      {"|12|14ab", V::kTooShort},
      {"|12a|14b`4", V::kTooShort},
      {"zElViNa", V::kReserved},
      {"ZELVINA", V::kReserved},
      {"Ze|05lv|12ina", V::kReserved},
      {"|12Zel|14VINA|03", V::kReserved},
      {"`4ZeLvInA", V::kReserved},
      {"|CLWiper", V::kScreenCode},
      {"Line|CRBreaker", V::kScreenCode},
      {"Bob|CR", V::kScreenCode},
      {"Tab\tbed", V::kScreenCode},
      {std::string("Nul\0led", 7), V::kScreenCode},
      {"Esc\x1b" "[2Jape", V::kScreenCode},
      {"Del\x7f" "ete", V::kScreenCode},
      {"Trailing|", V::kScreenCode},   // would join the "|02A" written after it
      {"Trailing|C", V::kScreenCode},  // would make "|CL" of a following "L"
      {"Trailing`", V::kScreenCode},   // would take the bar of a following "|13"
      {"Back`4tick", V::kAccepted},    // a whole backtick colour
      {"|clean", V::kAccepted},        // lower case is no screen code
      {std::string(50, 'x'), V::kAccepted},
      {std::string(51, 'x'), V::kTooLong},
  };
  // The verdicts are compared as integers so that a failure prints plain numbers.
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<int>(JudgeNameText(c.name)), static_cast<int>(c.verdict)) << c.name;
}

TEST(NameRules, ANewNameDiffersFromEveryStoredNameWithoutCodesInAnyCase) {
  ScoreImage image = BlankScoreImage();
  // The stored name carries codes too, so they must be dropped on both sides: "|12Sl|04ime" and
  // "|02SLIME" both come down to "slime".
  image[3] = GameDirTest::Virus("ALICE", "|12Sl|04ime", 100);
  image[7] = GameDirTest::Virus("BOB", "Ooze", 100);
  image[9] = GameDirTest::Virus("CAROL", "Gone Goo", 100);
  image[9].slot_free = 1;  // a free record's old name is free again
  struct Case {
    const char* name;
    // The player whose own record is passed over; an empty handle here leaves every used record in
    // the comparison.
    const char* own_handle;
    NameVerdict verdict;
  };
  const Case cases[] = {
      {"slime", "", V::kTaken},
      {"|02SLIME", "", V::kTaken},
      {"S|03l|05i|07m|09e", "BOB", V::kTaken},
      {"`4ooze", "ALICE", V::kTaken},
      {"Slime", "ALICE", V::kAccepted},  // Alice recolours her own name
      {"|10Ooze", "BOB", V::kAccepted},
      {"Gone Goo", "", V::kAccepted},
      {"Slimer", "", V::kAccepted},
      {"|CLSlime", "ALICE", V::kScreenCode},  // the text rules come first
  };
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<int>(JudgeVirusName(c.name, image, c.own_handle)),
              static_cast<int>(c.verdict))
        << c.name << " for " << c.own_handle;
  EXPECT_EQ(SlotOfVirusName(image, "OOZE"), 7);
  // Slots count from 1, so 0 means that no other player has the name.
  EXPECT_EQ(SlotOfVirusName(image, "ooze", "BOB"), 0);
}

}  // namespace
