// The sewers menu, reached from the main menu.
#pragma once

#include <string>

#include "records/player.h"

void SewersMenu();
void ShowSewersScreen();

// One menu entry: "A] Attempt Growth" with the key and the first letters
// coloured.
std::string SewerEntry(char key, const std::string& label);
// Male viruses flirt with the hostess, the others see Velko.
bool FlirtsWithZelvina(const Player& p);
