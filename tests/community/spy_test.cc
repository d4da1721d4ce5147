#include "community/spy.h"

#include <gtest/gtest.h>

namespace {

TEST(TransferTest, ReceiverStopsAt65535AndTheGiverPaysOnlyWhatFits) {
  struct Case {
    uint16_t giver, receiver;
    int amount;
    uint16_t giver_after, receiver_after;
    int given;
  } cases[] = {
      {10, 0, 0, 9, 0, 0},                 // nothing given still costs the fee
      {2, 0, 1, 0, 1, 1},                  // the whole purse but the fee
      {65535, 0, 65534, 0, 65534, 65534},  // the largest transfer
      {100, 65530, 20, 94, 65535, 5},      // only five fit
      {100, 65535, 50, 99, 65535, 0},      // a full receiver takes none
  };
  for (const Case& c : cases) {
    TransferResult r = SettleTransfer(c.giver, c.receiver, c.amount);
    EXPECT_EQ(r.giver_pods, c.giver_after) << c.giver << " " << c.amount;
    EXPECT_EQ(r.receiver_pods, c.receiver_after) << c.giver << " " << c.amount;
    EXPECT_EQ(r.given, c.given) << c.giver << " " << c.amount;
  }
}

}  // namespace
