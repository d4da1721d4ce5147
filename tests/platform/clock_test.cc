#include "platform/clock.h"

#include <gtest/gtest.h>

namespace {

TEST(PauseScale, ItsTextIsADecimalOfZeroOrMoreElseOne) {
  struct Case {
    const char* text;
    double scale;
  } cases[] = {
      {nullptr, 1.0}, {"", 1.0},    {"0", 0.0},   {"1", 1.0},  {"0.25", 0.25},
      {"3", 3.0},     {"-1", 1.0},  {"abc", 1.0}, {"2x", 1.0}, {"nan", 1.0},
      {"inf", 1.0},   {" 0", 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ParsePauseScale(c.text), c.scale) << (c.text ? c.text : "(unset)");
  }
}

TEST(PauseScale, PausesLastTheirTimeTimesTheScale) {
  struct Case {
    double scale;
    int asked, lasts;
  } cases[] = {
      {1.0, 400, 400}, {0.0, 1000, 0}, {0.5, 1000, 500}, {0.5, 1, 1},
      {2.0, 900, 1800}, {1.0, 0, 0},   {1.0, -5, 0},     {1e9, 1000, 86400000},
  };
  for (const Case& c : cases) {
    SetPauseScale(c.scale);
    EXPECT_EQ(PauseMs(c.asked), c.lasts) << c.scale << " x " << c.asked;
  }
  SetPauseScale(-1);  // not a scale: back to 1
  EXPECT_EQ(PauseMs(400), 400);
}

// The wait for a terminal's answer has a scale of its own: pauses at 0
// leave it whole, and the other way round.
TEST(PauseScale, TheAnswerWaitIsScaledApartFromThePauses) {
  SetPauseScale(0);
  SetAnswerScale(1);
  EXPECT_EQ(PauseMs(1000), 0);
  EXPECT_EQ(AnswerWaitMs(500), 500);
  SetPauseScale(1);
  SetAnswerScale(0);
  EXPECT_EQ(PauseMs(1000), 1000);
  EXPECT_EQ(AnswerWaitMs(500), 0);
  SetAnswerScale(0.5);
  EXPECT_EQ(AnswerWaitMs(500), 250);
  SetAnswerScale(-1);  // not a scale: back to 1
  EXPECT_EQ(AnswerWaitMs(500), 500);
}

}  // namespace
