// Two paid services of the sewers that reach into another player's record:
// spying on one (5 pods) and giving pods to one (1 pod fee, mail to them).
#pragma once

#include <cstdint>

constexpr int kSpyFee = 5;
constexpr int kTransferFee = 1;

void SpyOnPlayer();
void TransferPods();

// How a transfer of amount pods to a receiver holding receiver_pods ends:
// the receiver stops at 65535 and the giver pays the fee and only what the
// receiver could take.
struct TransferResult {
  uint16_t giver_pods;
  uint16_t receiver_pods;
  int given;
};
TransferResult SettleTransfer(uint16_t giver_pods, uint16_t receiver_pods,
                              int amount);
