/*
 * Tests the exchange where pods buy counters, a poster or a new name, from the inside out. First
 * the count decision runs alone as plain arithmetic, then the fixed screens are measured as text.
 * The last group plays whole purchases: each test sets the shared player's pods, queues the
 * caller's keys, calls one routine, then compares the text sent and the player's fields. Most of
 * these also check that the key queue is used up, so an unanswered pause shows as a failure.
 */
#include "shop/exchange.h"

#include <gtest/gtest.h>

#include "door/door.h"
// The visit fixture of the combat tests: temporary game dir, memory port,
// scripted generator.
#include "tests/combat/combat_fixture.h"

namespace {

// The counters are single bytes. With 250 held, a request for 10 would wrap to 4, so it is cut to
// the 5 that fit, and only those are charged: 5 pods at price 1, 10 at price 2. A typed 256 is
// refused even with 1000 pods, since its low byte is 0.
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
    // Count and cost mean something only for a purchase; the zeros in the other rows are not
    // compared.
    if (c.verdict == CountVerdict::kBuy) {
      EXPECT_EQ(d.count, c.count) << c.name;
      EXPECT_EQ(d.cost, c.cost) << c.name;
    }
  }
}

// The screens must fit the caller's 80 columns and hold no control bytes.
void ExpectFitsTheScreen(const std::vector<std::string>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string visible = StripCodes(lines[i]);
    // The limit is 79, not 80, because filling column 80 already moves the local screen to the
    // next row.
    EXPECT_LE(visible.size(), 79u) << "line " << i + 1;
    // Code page 437 art uses bytes above 127, which are negative where char is signed, hence the
    // cast.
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
    // These offsets count the bytes of colour codes too, so the screen column comes from the
    // length of the stripped text before each entry.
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
  // On a shorter line the unsigned subtraction below would wrap and substr would throw.
  ASSERT_GE(lines[0].size(), ending.size());
  EXPECT_EQ(lines[0].substr(lines[0].size() - ending.size()), ending);
}

}  // namespace

// --- The exchange on the caller's screen ---

namespace {

using ExchangeVisit = combat_test::Visit;

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The last space in a row's keys answers the pause after a message. An empty entry ends without
// one, and too few pods for a single unit is refused before any count is asked, so that row holds
// only the space. Three mutation with 5 pods would cost 6, so both counter and pods stay as they
// were.
TEST_F(ExchangeVisit, PurchasesRaiseTheirCounterAndStopAt255) {
  struct Case {
    const char* name;
    void (*buy)();
    uint8_t Player::*counter;
    uint8_t before;
    uint16_t pods;
    const char* keys;
    const char* shown;
    uint8_t after;
    uint16_t pods_after;
  } cases[] = {
      {"charm", BuyCharm, &Player::charm, 1, 3, "3\r ", "You now have 4 charm.", 4, 0},
      {"battles", BuyBattles, &Player::battles_left, 15, 9, "2\r ",
       "You now have 17 battles left.", 17, 7},
      {"attacks", BuyAttacks, &Player::attacks_left, 1, 1, "1\r ",
       "You now have 2 attacks left.", 2, 0},
      {"mutation", BuyMutation, &Player::mutation, 0, 6, "3\r ", "You now have 3 mutation.", 3,
       0},
      {"mutation short", BuyMutation, &Player::mutation, 0, 5, "3\r ",
       "Read carefully, you don't have that many!", 0, 5},
      {"mutation, one pod", BuyMutation, &Player::mutation, 0, 1, " ",
       "You need at least two ProtoPlasm Pods!", 0, 1},
      {"charm, no pods", BuyCharm, &Player::charm, 1, 0, " ",
       "You need at least one ProtoPlasm Pod!", 1, 0},
      {"cut at 255", BuyCharm, &Player::charm, 250, 100, "10\r ", "You now have 255 charm.",
       255, 95},
      {"full", BuyBattles, &Player::battles_left, 255, 100, "1\r ",
       "You can't hold any more of that!", 255, 100},
      {"negative", BuyAttacks, &Player::attacks_left, 1, 100, "-1\r ",
       "Read carefully, you don't have that many!", 1, 100},
      {"empty entry", BuyCharm, &Player::charm, 1, 100, "\r", "How many would you like to buy? ",
       1, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two rows expect the same refusal text, so output left from an earlier row could let a later
    // one pass.
    ClearSent();
    player.*c.counter = c.before;
    player.pods = c.pods;
    Keys(c.keys);
    c.buy();
    EXPECT_EQ(port_.input_pos, port_.input.size());  // no pause more or less
    EXPECT_NE(Screen().find(c.shown), std::string::npos) << Screen();
    EXPECT_EQ(player.*c.counter, c.after);
    EXPECT_EQ(player.pods, c.pods_after);
  }
}

// Comparing the whole screen also shows that a typed 0 ends the purchase with no message after it.
TEST_F(ExchangeVisit, OfferLineNamesThePodsAndThePrice) {
  player.pods = 12;
  Keys("0\r");
  BuyMutation();
  EXPECT_EQ(Screen(),
            "You have 12 protoplasm pods, and extra mutation is 2 PP each.\r\n"
            "How many would you like to buy? 0\r\n");
}

// The four prompts are for "ab" (too short), the hostess's name hidden behind colour codes
// (reserved), "Newt" (turned down by the caller) and "|05Newt2", which Enter accepts. Only one
// charge is made: 4 pods become 1. The colour code is stored as part of the name.
TEST_F(ExchangeVisit, NameChangeIsPaidOnYesAndAsksUntilANameIsTaken) {
  player.pods = 4;
  player.virus_name.Set("Gnasher");
  Keys("Y" "ab\r" "|12Zel|14vina\r" "Newt\r" "n" "|05Newt2\r" "\r" " ");
  ChangeName();
  EXPECT_EQ(port_.input_pos, port_.input.size());
  std::string screen = Screen();
  EXPECT_EQ(Count(screen, "I want my new name to be: "), 4);
  EXPECT_NE(screen.find("Your new name is: Newt\r\nIs this ok? Y\bNo\r\n"), std::string::npos);
  EXPECT_NE(screen.find("Ok, Changed."), std::string::npos);
  EXPECT_EQ(player.virus_name.Get(), "|05Newt2");
  EXPECT_EQ(player.pods, 1);
}

// Enter means No here, unlike at the later confirmation, where it means Yes. With 2 pods the
// question is never put, so the only key is for the pause.
TEST_F(ExchangeVisit, NameChangeDeclinedOrUnaffordableCostsNothing) {
  struct Case {
    uint16_t pods;
    const char* keys;
    const char* shown;
  } cases[] = {
      {3, "\r", "Would you like to change your name? N\bNo\r\n"},
      {3, "n", "Would you like to change your name? N\bNo\r\n"},
      {2, " ", "You need 3 protoplasm pods to change your name!"},
  };
  for (const Case& c : cases) {
    ClearSent();
    player.pods = c.pods;
    player.virus_name.Set("Gnasher");
    Keys(c.keys);
    ChangeName();
    EXPECT_EQ(port_.input_pos, port_.input.size());
    EXPECT_NE(Screen().find(c.shown), std::string::npos) << Screen();
    EXPECT_EQ(player.pods, c.pods);
    EXPECT_EQ(player.virus_name.Get(), "Gnasher");
  }
}

// The x, 9 and first space must not bring up another prompt. Then 1 spends the only pod on the
// poster, the next space ends its pause, and r leaves, echoed as a capital. That makes two prompts
// in all.
TEST_F(ExchangeVisit, MenuIgnoresOtherKeysAndRedrawsAfterAPurchase) {
  player.pods = 1;
  Keys("x9 " "1" " " "r");
  ExchangeMenu();
  EXPECT_EQ(port_.input_pos, port_.input.size());
  std::string screen = Screen();
  EXPECT_EQ(Count(screen, "Your Choice: "), 2);
  EXPECT_NE(screen.find("Your Choice: 1\r\n\r\n"), std::string::npos);
  EXPECT_NE(screen.find("Your Choice: R\r\n\r\n"), std::string::npos);
  EXPECT_NE(screen.find("Zelvina!"), std::string::npos);
  EXPECT_EQ(player.pods, 0);
}

}  // namespace
