#include "shop/exchange.h"

void ExchangeMenu() {}
