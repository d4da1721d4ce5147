#include "combat/battle_rules.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/combat/scripted_random.h"

namespace {

// Big means bytes > max_size div 2. Comparing doubled bytes with max_size is no substitute:
// INT32_MAX doubled overflows, and -1 against -3 would come out as big.
TEST(BattleRules, BigTargetIsMoreThanHalfTheMaximumSize) {
  struct Case {
    int32_t max_size, bytes;
    bool big;
  } cases[] = {
      {100, 50, false},  // exactly half
      {100, 51, true},
      {101, 50, false},  // 101 div 2 is 50
      {101, 51, true},
      {1, 0, false},
      {1, 1, true},
      {-3, 0, true},  // -3 div 2 truncates toward zero to -1
      {-3, -1, false},
      {INT32_MAX, INT32_MAX, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsBigTarget(c.max_size, c.bytes), c.big) << c.max_size << " vs " << c.bytes;
  }
}

// The strike is Random(n) + 1, where n is the target's bytes, or half of them when it is big: 51
// gives n = 25 and so a strike of 1 to 25. With n at 0 or below the strike is still 1.
TEST(BattleRules, TargetStrikeIsDrawnFromItsBytesHalvedWhenBig) {
  struct Case {
    int32_t bytes;
    bool big;
    int32_t asked;
  } cases[] = {{50, false, 50}, {51, true, 25}, {1, true, 0}, {0, false, 0}, {-7, false, -7}};
  for (const Case& c : cases) {
    scripted::Script low({0});
    EXPECT_EQ(TargetDamage(c.bytes, c.big), 1);
    if (c.asked > 0) {  // Random(0) or below is 0 without a draw
      ASSERT_EQ(scripted::asked.size(), 1u);
      EXPECT_EQ(scripted::asked[0], c.asked) << "bytes " << c.bytes;
      scripted::Script high({c.asked - 1});
      EXPECT_EQ(TargetDamage(c.bytes, c.big), c.asked) << "the top of the range";
    }
  }
}

TEST(BattleRules, VirusStrikeRunsFromOneToItsSize) {
  for (int32_t size : {1, 2, 1000, INT32_MAX}) {
    scripted::Script low({0});
    EXPECT_EQ(PlayerDamage(size), 1);
    // For INT32_MAX the top draw is INT32_MAX - 1, so adding 1 just fits in 32 bits.
    scripted::Script high({size - 1});
    EXPECT_EQ(PlayerDamage(size), size);
  }
  for (int32_t size : {0, -40}) {  // a virus with no bytes still strikes 1
    scripted::Script none({});
    EXPECT_EQ(PlayerDamage(size), 1);
  }
}

// Level m succeeds when Random(100 div m) gives 0: one chance in 100 at level 1, one in 3 at level
// 33, and certain from 51 up. Level 0 fails without a draw.
TEST(BattleRules, RescueOddsFollowTheMutationLevel) {
  struct Case {
    uint8_t mutation;
    int32_t asked;  // Random(100 div m), always 0 when that is 0; -1: no draw
  } cases[] = {{0, -1}, {1, 100}, {2, 50}, {10, 10}, {33, 3}, {34, 2},
               {50, 2}, {51, 1}, {100, 1}, {101, 0}, {255, 0}};
  for (const Case& c : cases) {
    // int{} makes the level print as a number; a uint8_t would be streamed as a character.
    SCOPED_TRACE(testing::Message() << "mutation " << int{c.mutation});
    {
      scripted::Script hit({0});
      EXPECT_EQ(RescueSucceeds(c.mutation), c.asked >= 0);
      if (c.asked < 0) {
        EXPECT_TRUE(scripted::asked.empty());
      } else if (c.asked > 0) {
        ASSERT_EQ(scripted::asked.size(), 1u);
        EXPECT_EQ(scripted::asked[0], c.asked);
      }
    }
    // A range of 1 holds just 0, so a miss can be scripted from a range of 2 up.
    if (c.asked > 1) {
      scripted::Script miss({1});
      EXPECT_FALSE(RescueSucceeds(c.mutation));
    }
  }
}

TEST(BattleRules, EncounterDrawsPickTheSpecialFiles) {
  struct Case {
    int32_t v;
    Encounter e;
  } cases[] = {{77, Encounter::kProtoPod}, {177, Encounter::kProtoPod},
               {122, Encounter::kProtoPod}, {50, Encounter::kMirabeth},
               {20, Encounter::kVestor},    {1, Encounter::kNone},
               {200, Encounter::kNone},     {78, Encounter::kNone},
               {21, Encounter::kNone},      {0, Encounter::kNone}};
  for (const Case& c : cases) EXPECT_EQ(EncounterForDraw(c.v), c.e) << "v = " << c.v;
}

TEST(BattleRules, AbandonLineTurnsRedAtTheThreshold) {
  const int32_t thresholds[12] = {10,  30,   50,   100,    200,     400,
                                  512, 1024, 4096, 100000, 1000000, 10000000};
  for (int level = 1; level <= 12; ++level) {
    int32_t t = thresholds[level - 1];
    EXPECT_EQ(AbandonThreshold(level), t);
    EXPECT_TRUE(AbandonLineRed(t, level)) << "level " << level;
    EXPECT_FALSE(AbandonLineRed(t + 1, level)) << "level " << level;
    EXPECT_TRUE(AbandonLineRed(-5, level));
  }
  // Levels outside 1 to 12 have no threshold, so the line is not red there even at INT32_MIN.
  for (int level : {0, 13, 255}) {
    EXPECT_FALSE(AbandonLineRed(-5, level)) << "level " << level;
    EXPECT_FALSE(AbandonLineRed(INT32_MIN, level));
  }
}

TEST(BattleRules, TenthIsTruncated) {
  struct Case {
    int32_t max_size, tenth;
  } cases[] = {{0, 0}, {9, 0}, {10, 1}, {19, 1}, {64, 6}, {-19, -1}, {INT32_MAX, 214748364}};
  for (const Case& c : cases) EXPECT_EQ(TenthOf(c.max_size), c.tenth) << c.max_size;
}

}  // namespace
