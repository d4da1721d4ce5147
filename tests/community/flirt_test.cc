#include "community/flirt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

TEST(FlirtTableTest, BothMenusOfferTheirKeysInOrderWithRisingThresholds) {
  for (const FlirtPartner* partner : {&kZelvina, &kVelko}) {
    ASSERT_EQ(std::strlen(partner->keys), 7u);
    int gains[7] = {10, 20, 30, 50, 90, 130, 1000};
    for (int i = 0; i < 7; ++i) {
      const FlirtAction& action = partner->actions[i];
      EXPECT_EQ(action.key, partner->keys[i]);
      EXPECT_EQ(FindFlirtAction(*partner, action.key), &action);
      EXPECT_EQ(action.threshold, 10 * i);
      EXPECT_EQ(action.gain, gains[i]);
      // The menu line starts with its own key.
      EXPECT_EQ(std::string(action.menu_line).substr(0, 4),
                std::string("|14") + action.key);
      // Every action but the nod can fail, and a failure makes news.
      EXPECT_EQ(action.failure == nullptr, i == 0);
      EXPECT_EQ(action.news_before == nullptr, i == 0);
    }
    EXPECT_EQ(FindFlirtAction(*partner, 'X'), nullptr);
  }
  EXPECT_TRUE(kZelvina.raises_charm);
  EXPECT_FALSE(kVelko.raises_charm);
}

TEST(FlirtTableTest, GrowthStopsAtTheLargestSize) {
  constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(GrownSize(64, 1000), 1064);
  EXPECT_EQ(GrownSize(-5, 10), 5);
  EXPECT_EQ(GrownSize(kLargest - 10, 10), kLargest);
  EXPECT_EQ(GrownSize(kLargest - 10, 1000), kLargest);
}

}  // namespace
