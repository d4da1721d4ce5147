#pragma once

void ExchangeMenu();
