#include "records/bounded_sums.h"

#include <gtest/gtest.h>

#include <climits>

TEST(BoundedSums, CountersStopAtTheirBounds) {
  EXPECT_EQ(AddBytes(INT32_MAX - 1, 5), INT32_MAX);
  EXPECT_EQ(AddBytes(100, -150), -50);
  EXPECT_EQ(SubtractBytes(INT32_MIN + 1, 5), INT32_MIN);
  EXPECT_EQ(SubtractBytes(5, INT32_MAX), 5 - INT32_MAX);
  EXPECT_EQ(AddToByte(255, 1), 255);
  EXPECT_EQ(AddToByte(0, -1), 0);
  EXPECT_EQ(AddToByte(7, -1), 6);
  EXPECT_EQ(AddToWord(65535, 1), 65535);
  EXPECT_EQ(AddToWord(65000, 65535), 65535);
  EXPECT_EQ(AddToWord(0, -1), 0);
  EXPECT_EQ(AddToWord(2, 3), 5);
}

// The merge of another node's changes adds the difference of two stored
// figures, which can pass the 32-bit range.
TEST(BoundedSums, ChangesWiderThanTheFieldStopAtItsBounds) {
  const int64_t widest = int64_t{INT32_MAX} - INT32_MIN;
  EXPECT_EQ(AddBytes(10, widest), INT32_MAX);
  EXPECT_EQ(AddBytes(-10, -widest), INT32_MIN);
  EXPECT_EQ(SubtractBytes(10, -widest), INT32_MAX);
  EXPECT_EQ(AddToByte(3, int64_t{1} << 40), 255);
  EXPECT_EQ(AddToWord(3, -(int64_t{1} << 40)), 0);
}
