// The protoplasm exchange, the game's only shop: pods buy a poster of the
// hostess, charm, battles, mutation, attacks or a new virus name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

void ExchangeMenu();
void ShowExchangeScreen();
void BuyPoster();
void BuyCharm();
void BuyBattles();
void BuyMutation();
void ChangeName();
void BuyAttacks();

// What a typed count of a byte-sized counter item comes to. Counts outside
// 0 to 255 are refused; a count that would carry the counter past 255 is
// cut to what still fits, and only that is paid for.
enum class CountVerdict {
  kNothing,   // 0 or an empty entry: leave silently
  kTooMany,   // not enough pods, or a count outside 0 to 255
  kFull,      // the counter already stands at 255
  kBuy,
};
struct CountDecision {
  CountVerdict verdict;
  int count;  // what is bought (kBuy)
  int cost;   // what it costs in pods (kBuy)
};
CountDecision DecideCount(int32_t typed, int price, uint16_t pods,
                          uint8_t counter);

// The two pictures, one string a line, with their pipe codes. The exchange
// screen has 25 lines; the poster 23, the first ending in her name.
std::vector<std::string> ExchangeScreenLines();
// The price list under the picture, built from the exchange's table of
// keys: three rows of two entries.
std::vector<std::string> ExchangePriceList();
std::vector<std::string> HostessPosterLines();
