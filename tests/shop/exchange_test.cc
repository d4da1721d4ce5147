#include "shop/exchange.h"

#include <gtest/gtest.h>

#include "door/door.h"

namespace {

TEST(ExchangeCountTest, CountsAreRefusedOrLimitedNeverWrapped) {
  struct Case {
    const char* name;
    int32_t typed;
    int price;
    uint16_t pods;
    uint8_t counter;
    CountVerdict verdict;
    int count, cost;
  } cases[] = {
      {"empty or zero", 0, 1, 10, 0, CountVerdict::kNothing, 0, 0},
      {"exactly enough", 5, 1, 5, 0, CountVerdict::kBuy, 5, 5},
      {"one pod short", 6, 1, 5, 0, CountVerdict::kTooMany, 0, 0},
      {"three mutation with five pods", 3, 2, 5, 0, CountVerdict::kTooMany, 0, 0},
      {"three mutation with six pods", 3, 2, 6, 0, CountVerdict::kBuy, 3, 6},
      {"negative count", -1, 1, 100, 0, CountVerdict::kTooMany, 0, 0},
      {"count past a byte", 256, 1, 1000, 0, CountVerdict::kTooMany, 0, 0},
      {"a byte's worth", 255, 1, 1000, 0, CountVerdict::kBuy, 255, 255},
      {"cut to what fits", 10, 1, 100, 250, CountVerdict::kBuy, 5, 5},
      {"cut mutation costs double", 10, 2, 100, 250, CountVerdict::kBuy, 5, 10},
      {"counter already full", 1, 1, 100, 255, CountVerdict::kFull, 0, 0},
  };
  for (const Case& c : cases) {
    CountDecision d = DecideCount(c.typed, c.price, c.pods, c.counter);
    EXPECT_EQ(d.verdict, c.verdict) << c.name;
    if (c.verdict == CountVerdict::kBuy) {
      EXPECT_EQ(d.count, c.count) << c.name;
      EXPECT_EQ(d.cost, c.cost) << c.name;
    }
  }
}

TEST(ExchangeNameTest, ShortNamesAndTheHostessAreRefused) {
  struct Case {
    const char* typed;
    bool allowed;
  } cases[] = {
      {"ab", false},
      {"|12|14ab", false},
      {"|12a|14b`4", false},
      {"abc", true},
      {"|05a|06b|07c", true},
      {"ZELVINA", false},
      {"zelvina", false},
      {"|12Zel|14VINA|03", false},
      {"`4ZeLvInA", false},
      {"Zelvina2", true},
  };
  for (const Case& c : cases) EXPECT_EQ(NewNameAllowed(c.typed), c.allowed) << c.typed;
}

// The screens must fit the caller's 80 columns and hold no control bytes.
void ExpectFitsTheScreen(const std::vector<std::string>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string visible = StripCodes(lines[i]);
    EXPECT_LE(visible.size(), 79u) << "line " << i + 1;
    for (char c : visible)
      EXPECT_GE(static_cast<unsigned char>(c), 32) << "line " << i + 1;
  }
}

TEST(ExchangeArtTest, ScreenHasItsTitleAndPriceListInPlace) {
  std::vector<std::string> lines = ExchangeScreenLines();
  ASSERT_EQ(lines.size(), 25u);
  ExpectFitsTheScreen(lines);
  EXPECT_NE(lines[20].find("|15Exchange Protoplasm"), std::string::npos);
  const char* left[] = {"|151|08] |07Poster Of Zelvina  |101PP",
                        "|152|08] |07Extra Charm    |101PP Each",
                        "|153|08] |07Extra Battles  |101PP Each"};
  const char* right[] = {"|154|08] |07Extra Mutation  |102PP Each",
                         "|155|08] |07Change Name  |103PP",
                         "|156|08] |07Extra Attacks    |101PP Each"};
  for (int i = 0; i < 3; ++i) {
    const std::string& line = lines[22 + i];
    size_t l = line.find(left[i]), r = line.find(right[i]);
    ASSERT_NE(l, std::string::npos) << i;
    ASSERT_NE(r, std::string::npos) << i;
    EXPECT_EQ(StripCodes(line.substr(0, l)).size(), 14u) << i;  // column 15
    EXPECT_EQ(StripCodes(line.substr(0, r)).size(), 44u) << i;  // column 45
  }
}

TEST(ExchangeArtTest, PosterIsTwentyThreeLinesUnderHerName) {
  std::vector<std::string> lines = HostessPosterLines();
  ASSERT_EQ(lines.size(), 23u);
  ExpectFitsTheScreen(lines);
  const std::string ending = "|15Zelvina!";
  ASSERT_GE(lines[0].size(), ending.size());
  EXPECT_EQ(lines[0].substr(lines[0].size() - ending.size()), ending);
}

}  // namespace
