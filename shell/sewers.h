// The sewers menu, reached from the main menu.
#pragma once

#include <string>

#include "records/player.h"

void SewersMenu();
void ShowSewersScreen();
// The screen row of the sewers' entry for key; 0 for a key with none.
int SewersEntryRow(char key);

// One menu entry: "A] Attempt Growth" with the key and the first letters
// coloured.
std::string SewerEntry(char key, const std::string& label);
// Male viruses flirt with the hostess, the others see Velko.
bool FlirtsWithZelvina(const Player& p);
