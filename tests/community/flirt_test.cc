/*
 * Checks flirting in two parts: first the two partners' action tables and the byte addition on
 * their own, then whole flirts played through FlirtWithZelvina and FlirtWithVelko on the memory
 * port. The tables fix the key, threshold and gain of an action; the visits show how charm is
 * weighed against the threshold and what follows for size, charm, news and the daily flag. A visit
 * reads its keys as it runs, so they are queued before the call.
 */
#include "community/flirt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "combat/battle_rules.h"
#include "door/menu_table.h"

// The visit fixture of the combat tests: temporary game dir, memory port,
// scripted generator.
#include "tests/combat/combat_fixture.h"

namespace {

TEST(FlirtTableTest, BothMenusOfferTheirKeysInOrderWithRisingThresholds) {
  for (const FlirtPartner* partner : {&kZelvina, &kVelko}) {
    // The menus differ in their second key alone, R for Zelvina and C for Velko.
    EXPECT_EQ(MenuKeys(partner->actions), partner == &kZelvina ? "NRSGIPT" : "NCSGIPT");
    int gains[7] = {10, 20, 30, 50, 90, 130, 1000};
    for (int i = 0; i < 7; ++i) {
      const FlirtAction& action = partner->actions[i];
      // Comparing addresses shows that the lookup hands back the table's own entry, not an equal
      // one from elsewhere.
      EXPECT_EQ(FindFlirtAction(*partner, action.key), &action);
      // Thresholds run from 0 for the nod to 60 for the bed, in steps of 10.
      EXPECT_EQ(action.threshold, 10 * i);
      EXPECT_EQ(action.gain, gains[i]);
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
  EXPECT_EQ(AddBytes(64, 1000), 1064);
  EXPECT_EQ(AddBytes(-5, 10), 5);
  EXPECT_EQ(AddBytes(kLargest - 10, 10), kLargest);
  // The plain sum would pass the largest int32_t, so the result is held at that value instead of
  // overflowing.
  EXPECT_EQ(AddBytes(kLargest - 10, 1000), kLargest);
}

}  // namespace

// --- Flirting on the caller's screen ---


namespace {

using FlirtVisit = combat_test::Visit;

// Counts how often the part occurs in the text. The search moves on by one character after a
// match, so overlapping matches count too.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Zelvina adds one to charm before it is compared, and reaching the threshold is enough: 9 becomes
// 10 and passes the poem's 10, while 58 becomes 59 and misses the bed's 60. Velko adds nothing, so
// 9 fails there and 60 just passes. At 255 the raise stops, as one more would not fit in the byte.
// In Velko's "xrt" the x and r are not on his menu and are passed over until t.
TEST_F(FlirtVisit, ChoicesSucceedOrFailByCharm) {
  struct Case {
    const char* name;
    char gender;
    uint8_t charm;
    const char* keys;  // the choice, then a key for every pause
    const char* shown;
    int pauses;
    int gain;
    uint8_t charm_after;
    const char* news;
  } cases[] = {
      {"raise lets charm 9 recite", 'M', 9, "R ",
       "She listens intently, and giggles gently. You feel better.", 1, 20, 10, ""},
      {"no raise for Velko's suitors", 'F', 9, "C ",
       "He tells you to stop making so much noise.", 1, 0, 9,
       "|14Velko told Gnasher to shutup today.\r\n\r\n"},
      {"a new male virus nods", 'M', 1, "N ",
       "She barely notices. But you feel better.", 1, 10, 2, ""},
      {"charm 5 is warmly met", 'F', 5, "n ", "He smiles warmly. You feel better.", 1, 10, 5, ""},
      {"a rejected rose makes two lines of news", 'M', 0, "G ",
       "She shoves the rose up your keester!", 1, 0, 1,
       "|14Zelvina rejected Gnasher's rose today, he's still removing\r\n"
       "the thorns!\r\n\r\n"},
      {"Velko's bed", 'F', 60, "xrt    ",
       "He does things to you that you'll just have to email him to find out!", 4, 1000, 60,
       ""},
      {"Zelvina's bed refused", 'M', 58, "T ", "She stuffs a broomstick up yer keester!", 1, 0,
       59, "|14Gnasher is having a broomstick surgically removed today!\r\n\r\n"},
      {"charm stays at its top", 'M', 255, "P ",
       "necking for six hours.", 1, 130, 255, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each row, so the news compared below is what this one flirt wrote.
    ReplaceFile("zelvina.nws", "");
    ClearSent();
    // A fresh virus also clears the mark of the previous row's flirt, which would otherwise end
    // this one before the menu.
    player = combat_test::MakeVirus("CALLER", "Gnasher", 64);
    player.gender = c.gender;
    player.charm = c.charm;
    Keys(c.keys);
    if (c.gender == 'M') FlirtWithZelvina(); else FlirtWithVelko();
    EXPECT_EQ(port_.input_pos, port_.input.size());  // every pause was met
    std::string screen = Screen();
    EXPECT_NE(screen.find(c.shown), std::string::npos) << screen;
    EXPECT_EQ(Count(screen, "[Press Any Key]"), c.pauses);
    EXPECT_EQ(player.size, 64 + c.gain);
    // The gain goes to the current and the maximum size alike; a failed flirt adds 0 to both.
    EXPECT_EQ(player.max_size, 64 + c.gain);
    EXPECT_EQ(player.charm, c.charm_after);
    // The day's flirt is used up by a failure as well as by a success.
    EXPECT_EQ(player.flirted_today, 1);
    EXPECT_EQ(News(), c.news);
  }
}

TEST_F(FlirtVisit, MenuShowsSevenChoicesAndEchoesTheKey) {
  Keys("s ");
  FlirtWithZelvina();
  std::string screen = Screen();
  // The match is tied to the start of the screen, so nothing may come before the menu. The s typed
  // in lower case is echoed as S.
  EXPECT_EQ(screen.rfind("Flirt With Zelvina, eh? Do you think your man enough?\r\n\r\n"
                         "N]od at her.\r\nR]ecite a poem to her\r\nS]ing to her\r\n"
                         "G]ive her a Rose\r\nI]nvite her over for dinner\r\n"
                         "P]lant a big kiss on her lips\r\nT]ake her to bed\r\n\r\n"
                         "Whatcha gunna do: S\r\n\r\n\r\n",
                         0),
            0u)
      << screen;
}

TEST_F(FlirtVisit, ASecondFlirtOnOneDayOnlyWalksAway) {
  for (char gender : {'M', 'F'}) {
    ClearSent();
    player.gender = gender;
    player.flirted_today = 1;
    // High enough for several actions, so low charm is not why the partner leaves. It must still
    // be 30 afterwards: Zelvina's raise does not happen on a second flirt.
    player.charm = 30;
    Keys(" ");
    if (gender == 'M') FlirtWithZelvina(); else FlirtWithVelko();
    // The whole screen is compared, so a menu would fail the test. The prompt is 15 characters
    // long and is wiped by 15 backspaces, 15 blanks and 15 backspaces.
    EXPECT_EQ(Screen(), gender == 'M' ? "She walks away form you.\r\n[Press Any Key]" +
                                            (std::string(15, '\b') + std::string(15, ' ') + std::string(15, '\b'))
                                      : "He walks away from you.\r\n[Press Any Key]" +
                                            (std::string(15, '\b') + std::string(15, ' ') + std::string(15, '\b')));
    EXPECT_EQ(player.charm, 30);
    EXPECT_EQ(player.size, 100);
    EXPECT_EQ(News(), "");
  }
}

}  // namespace
